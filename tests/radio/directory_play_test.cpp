// A station picked in the station directory's dialog plays as a link does, with the real
// engine and sound server, and the directory is told of it.
#include "directory_stand_in.h"
#include "engine.h"
#include "form_fixture.h"
#include "icecast_source.h"
#include "radio/directory_dialog.h"
#include "radio_test_support.h"
#include "sink_capture.h"
#include "wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace radiotest;
using testsupport::IcecastSource;
using testsupport::SinkCapture;

namespace {

// Plays a station from the directory dialog all the way to the sound output. A local Icecast
// source sends a tone, a local directory lists its address, and the form searches, plays and
// reports the play. The order matters: the source runs before the directory takes its address, and
// the recording starts before the station does.
TEST(DirectoryPlay, EnterOnAResultPlaysItAndReportsThePlay)
{
    ASSERT_TRUE(IcecastSource::available()) << "test services not running (tests/services.sh)";
    IcecastSource source(fixturePath(QStringLiteral("tone.mp3")).toStdString());
    ASSERT_TRUE(source.start()) << source.error();
    DirectoryStandIn standIn(QByteArray::fromStdString(source.url()));
    ASSERT_TRUE(standIn.listening());
    FormFixture fx({}, true, {}, standIn.root());
    fx.start();
    fx->volumeTB->setValue(100);
    fx->playbackState().lautstaerke = 100;
    fx->show();

    fx->senderverzeichnis_oeffnen();
    DirectoryDialog& dialog = *fx->senderverzeichnisD;
    dialog.sucheE->setText(QStringLiteral("Ton"));
    QTest::keyClick(dialog.sucheE, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dialog.ergebnisse->rowCount() > 0; }));
    // The first result is already selected, so Return in the table plays it without an arrow key.
    ASSERT_EQ(dialog.ergebnisse->currentRow(), 0);

    SinkCapture capture;
    ASSERT_TRUE(capture.start());
    QTest::keyClick(dialog.ergebnisse, Qt::Key_Return);
    // Connecting and filling the buffer take time, so this wait has a longer limit of 20 seconds.
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(fx->radiokanal()) == BASS_ACTIVE_PLAYING; }, 20000));
    EXPECT_EQ(fx->spielstatus(), Spielstatus::radio);
    EXPECT_TRUE(fx->radiomodus());
    EXPECT_TRUE(fx->radioT->isActive());  // the watchdog looks after it
    EXPECT_EQ(fx->sender_url(), QString::fromStdString(source.url()));
    EXPECT_TRUE(waitUntil([&] { return fx->SongL->text().contains(QStringLiteral("Tonstation Eins")); }))
        << fx->SongL->text().toStdString();
    EXPECT_TRUE(waitUntil([&] { return standIn.playReports(DirectoryStandIn::kFirstUuid) == 1; }));
    EXPECT_TRUE(dialog.isVisible());

    runEventsFor(1000);
    // Only the last 0.8 seconds are judged, which leaves out the silence before the station began.
    const auto heard = capture.snapshot().tail(0.8);
    EXPECT_FALSE(heard.isSilent());
    // Three percent of 440 is 13.2, so 426.8 to 453.2 Hz passes.
    EXPECT_NEAR(heard.frequency(), 440, 440 * 0.03);
    // Asked again after the extra second: one play must stay one report while the station runs on.
    EXPECT_EQ(standIn.playReports(DirectoryStandIn::kFirstUuid), 1);
    fx->FormCloseQuery();
}

}  // namespace
