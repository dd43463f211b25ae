// gtest main for tests that need a QApplication. Widget tests run on the offscreen
// platform unless MP3_TEST_PLATFORM names another one; the player's tests with its font files.
#if defined(MP3_PLAYER_FONTS)
#include "state/font_files.h"
#endif

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const QByteArray platform = qgetenv("MP3_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
#if defined(MP3_PLAYER_FONTS)
    loadFontFiles();
#endif
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
