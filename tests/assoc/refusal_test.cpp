// The tool refuses to run outside the player's folder.
#include "assoc_form.h"
#include "assoc_test_support.h"
#include "child_process.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(RefusalTest, WithoutThePlayerTheLabelSaysSoAndTheProgramEndsAfterFiveSeconds)
{
    RecordingHost host;
    host.playerPresent = false;
    bool registryMade = false;
    AssocForm form([&] { registryMade = true; return std::unique_ptr<Registry>(); }, host, "/opt/player");
    QString labelWhileWaiting;
    bool shownWhileWaiting = false;
    host.onWait = [&] {
        labelWhileWaiting = form.Label1->text();
        shownWhileWaiting = form.isVisible();
    };
    form.FormCreate();
    EXPECT_EQ(host.calls, QStringList({"wait 5000", "end"}));
    EXPECT_EQ(labelWhileWaiting, "bitte im Verzeichnis ausführen, in dem auch MP3.EXE steht");
    EXPECT_TRUE(shownWhileWaiting);
    EXPECT_FALSE(registryMade) << "nothing is read or written";
}

// The real program in a folder without the player ends on its own and writes nothing.
TEST(RefusalTest, RealProgramEndsByItselfWithoutTouchingTheDesktop)
{
    QTemporaryDir home;
    const QString cwd = home.filePath("cwd");
    QDir().mkpath(cwd);
    QDir().mkpath(cwd + "/mp3");  // a folder of that name is not the player
    const QString previous = QDir::currentPath();
    QDir::setCurrent(cwd);
    int exitCode = -1;
    testsupport::runProcess({"timeout", "60", "env", "QT_QPA_PLATFORM=offscreen",
                             "XDG_CONFIG_HOME=" + home.filePath("config").toStdString(),
                             "XDG_DATA_HOME=" + home.filePath("data").toStdString(), ASSOCSETUP_BINARY},
                            &exitCode);
    QDir::setCurrent(previous);
    EXPECT_EQ(exitCode, 0) << "124 means it did not end within 60 s";
    EXPECT_FALSE(QFileInfo::exists(home.filePath("config")));
    EXPECT_FALSE(QFileInfo::exists(home.filePath("data")));
}

}  // namespace
