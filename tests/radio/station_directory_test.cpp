// The station directory's dialog against a stand-in directory on 127.0.0.1: what a search
// sends, what it shows, adding a result to the station list, and answers that must change
// nothing.
#include "directory_stand_in.h"
#include "form_fixture.h"
#include "radio/directory_dialog.h"
#include "radio/station_directory.h"
#include "radio_test_support.h"
#include "wait.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace radiotest;

namespace {

const QByteArray kStations = "Alt\r\nhttp://alt.example/stream\r\n";

struct Directory : testing::Test {
    DirectoryStandIn standIn;
    // Must stay below standIn: members are built in the order they are declared, and the form
    // needs the address of a server that already exists. They are destroyed in reverse, so the
    // form goes before its server.
    FormFixture fx{{}, false, {}, standIn.root()};

    void SetUp() override
    {
        ASSERT_TRUE(standIn.listening());
        // The folder is set and the file written before the list is read, so the form begins with
        // the one entry "Alt". The tests count on that when they skip entries by index.
        fx->programm_ordner = fx.folder();
        writeBytes(stationFile(), kStations);
        fx->lesesender();
    }
    QString stationFile() const { return fx.dataPath(QStringLiteral("mp3.snd")); }

    DirectoryDialog& open()
    {
        fx->senderverzeichnis_oeffnen();
        DirectoryDialog& dialog = *fx->senderverzeichnisD;
        // Tight limits let the stalled, silent and oversized answers end within the 8000 ms that
        // search() waits. The last limit is 4 MiB, far below the 50 MiB body of the hostile cases.
        dialog.directory().setLimits(1000, 1500, 4 * 1024 * 1024);
        return dialog;
    }
    // Types a term and presses Enter; true once the answer is shown.
    bool search(DirectoryDialog& dialog, const QString& term, const QString& country = {})
    {
        // The country is found by the item's data, "DE", and not by the name shown. findData gives
        // -1 for an unknown code, which would leave the box without a selection.
        dialog.landCB->setCurrentIndex(dialog.landCB->findData(country));
        dialog.sucheE->setText(term);
        QTest::keyClick(dialog.sucheE, Qt::Key_Return);
        // Relies on Enter putting up the busy text before keyClick returns. Otherwise the status
        // left by the previous search would end the wait at once, and the test would read old
        // rows.
        return waitUntil([&] { return dialog.statusL->text() != QStringLiteral("suche..."); }, 8000);
    }
    // Reads column 0 in row order. A row without an item there would give a null pointer, so each
    // row needs its name cell.
    static QStringList names(const DirectoryDialog& dialog)
    {
        QStringList shown;
        for (int row = 0; row < dialog.ergebnisse->rowCount(); ++row)
            shown.append(dialog.ergebnisse->item(row, 0)->text());
        return shown;
    }
};

TEST_F(Directory, ASearchSendsTheTermWorkingStationsOnlyAndTheProgramsName)
{
    DirectoryDialog& dialog = open();
    // The space and the ampersand show the encoding: they must arrive as %20 and %26, since a bare
    // ampersand would end the name parameter after "Welle ".
    ASSERT_TRUE(search(dialog, QStringLiteral("Welle & Ton"), QStringLiteral("DE")));
    ASSERT_EQ(standIn.searches().size(), 1);
    const QByteArray head = standIn.searches().first();
    // Only the request line is kept, so a header that happens to contain one of the parts cannot
    // satisfy the check. The parts are looked up one by one, which leaves their order free.
    const QByteArray line = head.left(head.indexOf("\r\n"));
    for (const QByteArray& part : {QByteArray("name=Welle%20%26%20Ton"), QByteArray("countrycode=DE"),
                                   QByteArray("hidebroken=true"), QByteArray("order=votes"), QByteArray("reverse=true"),
                                   QByteArray("limit=100"), QByteArray("offset=0")})
        EXPECT_TRUE(line.contains(part)) << line.toStdString() << " lacks " << part.toStdString();
    EXPECT_TRUE(head.contains("\r\nUser-Agent: mp3/" MP3_VERSION "\r\n")) << head.toStdString();

    // A tag, in all countries.
    ASSERT_TRUE(search(dialog, QStringLiteral("#jazz")));
    // The leading # turns the search into one by tag and is not sent itself. The question mark in
    // the expected text shows that tag is the first parameter, with no name before it.
    const QByteArray tagLine = standIn.searches().last().left(standIn.searches().last().indexOf("\r\n"));
    EXPECT_TRUE(tagLine.contains("?tag=jazz&")) << tagLine.toStdString();
    EXPECT_FALSE(tagLine.contains("countrycode")) << tagLine.toStdString();
}

TEST_F(Directory, ResultsAreThePlayableStationsCleanedWithTheFocusOnTheFirst)
{
    fx.start();
    fx->show();
    DirectoryDialog& dialog = open();
    ASSERT_TRUE(search(dialog, QStringLiteral("Welle")));
    // Left out: HLS, FLAC, a file address, an address with a line break, an id that is no id.
    EXPECT_EQ(names(dialog), (QStringList{QStringLiteral("Tonstation Eins"), QStringLiteral("Zweite Welle"),
                                          QStringLiteral("Zwei Zeilen , http://127.0.0.1:9/falsch"),
                                          QStringLiteral("Radio Rückwärts")}));
    const QStringList first{dialog.ergebnisse->item(0, 1)->text(), dialog.ergebnisse->item(0, 2)->text(),
                            dialog.ergebnisse->item(0, 3)->text(), dialog.ergebnisse->item(0, 4)->text()};
    // The country as the filter names it; the directory's own name when it sends no code.
    EXPECT_EQ(first, (QStringList{QStringLiteral("Deutschland"), QStringLiteral("MP3"), QStringLiteral("128"), QStringLiteral("912")}));
    EXPECT_EQ(dialog.ergebnisse->item(1, 1)->text(), QStringLiteral("Österreich"));
    EXPECT_EQ(dialog.ergebnisse->item(2, 1)->text(), QStringLiteral("Germany"));  // its line break is gone
    // Without a resolved address the station's own one is used.
    EXPECT_EQ(dialog.results().at(1).address, QStringLiteral("http://127.0.0.1:9/zwei"));
    EXPECT_EQ(dialog.statusL->text(), QStringLiteral("4 Sender"));
    // Focus changes may arrive only through the event loop, so this is waited for instead of being
    // read once.
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == dialog.ergebnisse; }));
    EXPECT_EQ(dialog.ergebnisse->currentRow(), 0);
    // Fewer than a page: there are no more.
    EXPECT_FALSE(dialog.weitereB->isEnabled());
}

TEST_F(Directory, MoreFetchesTheNextPageBelowTheFirst)
{
    QByteArray page = "[";
    // Builds exactly one full page. The number is padded to twelve digits, so station 7 ends in
    // 000000000007 and each id is distinct and has the form of a UUID; entries with a malformed id
    // are dropped and would leave the page short.
    for (int i = 0; i < StationDirectory::kPage; ++i)
        page += QByteArray(i ? "," : "") + "{\"stationuuid\":\"00000000-0000-4000-8000-" + QByteArray::number(i).rightJustified(12, '0')
                + "\",\"name\":\"S" + QByteArray::number(i) + "\",\"url_resolved\":\"http://127.0.0.1:9/" + QByteArray::number(i)
                + "\",\"codec\":\"MP3\",\"votes\":1,\"hls\":0}";
    Reply full;
    full.body = page + "]";
    standIn.answer(full);
    DirectoryDialog& dialog = open();
    ASSERT_TRUE(search(dialog, QStringLiteral("S")));
    EXPECT_EQ(dialog.ergebnisse->rowCount(), 100);
    ASSERT_TRUE(dialog.weitereB->isEnabled());

    // The server is switched before the click, so the second page brings the four playable fixture
    // stations: 100 + 4 = 104 rows, the new ones from row 100 on.
    standIn.answerWithFixture();
    dialog.weitereB->click();
    ASSERT_TRUE(waitUntil([&] { return dialog.statusL->text() != QStringLiteral("suche..."); }));
    // The space after 100 is the one before the protocol version in the request line. It keeps an
    // offset such as 1000 from matching.
    EXPECT_TRUE(standIn.searches().last().contains("&offset=100 ")) << standIn.searches().last().toStdString();
    EXPECT_EQ(dialog.ergebnisse->rowCount(), 104);
    EXPECT_EQ(dialog.ergebnisse->item(100, 0)->text(), QStringLiteral("Tonstation Eins"));
    EXPECT_EQ(dialog.ergebnisse->currentRow(), 100);
}

TEST_F(Directory, AddingAndSavingPutsExactlyTheResolvedStationIntoTheStationFile)
{
    DirectoryDialog& dialog = open();
    ASSERT_TRUE(search(dialog, QStringLiteral("Welle")));
    // Row 2 is the station whose name had the line break, so the exact bytes compared below also
    // prove that it adds two lines and not three.
    dialog.ergebnisse->setCurrentCell(2, 0);
    dialog.hinzufuegenB->click();
    EXPECT_FALSE(fx->radioPanel->isHidden());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(readBytes(stationFile()), kStations);  // nothing is saved before "speichern"
    fx->radiolistesaveB->click();
    EXPECT_EQ(readBytes(stationFile()), kStations + "Zwei Zeilen , http://127.0.0.1:9/falsch\r\nhttp://127.0.0.1:9/drei\r\n");

    // Two in a row wait together in the editor.
    dialog.ergebnisse->setCurrentCell(0, 0);
    dialog.hinzufuegenB->click();
    dialog.ergebnisse->setCurrentCell(3, 0);
    dialog.hinzufuegenB->click();
    fx->radiolistesaveB->click();
    // Skips "Alt" and the station saved above. Names and addresses are parallel lists, so both are
    // cut at the same index.
    EXPECT_EQ(shownNames(fx.form()).mid(2), (QStringList{QStringLiteral("Tonstation Eins"), QStringLiteral("Radio Rückwärts")}));
    EXPECT_EQ(fx->radioState().radioLB.mid(2), (QList<QByteArray>{"http://127.0.0.1:9/stream", "https://127.0.0.1:9/vier"}));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(Directory, HostileAnswersChangeNothingAndSayTheDirectoryIsUnreachable)
{
    struct Case {
        const char* what;
        Reply reply;
    };
    // Builds a complete answer, by default one with status 200 and the JSON type, so a case names
    // only what is wrong with it.
    const auto whole = [](QByteArray body, int status = 200, QByteArray type = "application/json") {
        Reply r;
        r.body = std::move(body);
        r.status = status;
        r.contentType = std::move(type);
        return r;
    };
    Reply stalled;
    stalled.kind = Reply::Kind::StallAfterHead;
    stalled.body = "[]";
    Reply silent;
    silent.kind = Reply::Kind::Silent;
    // Several cases are wrong in one respect only. The 50 MiB body is blanks between brackets, a
    // valid empty list, so only its size can refuse it; the error status carries the fixture's
    // body. The garbage needs its length of 11 given because it starts with a zero byte, where a
    // plain string would end.
    const QList<Case> cases{
        {"garbage", whole(QByteArray("\x00\xff{[\"name\":", 11))},
        {"50 MB", whole("[" + QByteArray(50 * 1024 * 1024, ' ') + "]")},
        {"stalled after its head", stalled},
        {"no answer", silent},
        {"an HTML page", whole("<!DOCTYPE html><html><body>Wartung</body></html>", 200, "text/html")},
        {"an error status", whole(standIn.fixture, 500)},
        {"an object, not a list", whole("{\"stationuuid\":\"1\",\"url\":\"http://x\"}")},
    };
    DirectoryDialog& dialog = open();
    // A good search comes first, so that there are rows which a bad answer could wrongly clear.
    ASSERT_TRUE(search(dialog, QStringLiteral("Welle")));
    const QStringList before = names(dialog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standIn.answer(c.reply);
        ASSERT_TRUE(search(dialog, QStringLiteral("Welle")));
        // The text is the same in each case, but search() passes through the busy text in between,
        // so a message left from the case before does not count.
        EXPECT_EQ(dialog.statusL->text(), DirectoryDialog::kUnreachable);
        EXPECT_EQ(names(dialog), before);  // what was found before stays
        EXPECT_TRUE(fx->radioPanel->isHidden());
        EXPECT_EQ(readBytes(stationFile()), kStations);
    }
}

TEST_F(Directory, AnUnplayableOnlyAnswerFindsNothing)
{
    Reply fileOnly;
    // The id is well formed and the codec playable, which leaves the file address as the reason
    // for dropping the entry. The answer itself is a valid list, so the status reports no stations
    // instead of an unreachable directory.
    fileOnly.body = R"([{"stationuuid":"a1b2c3d4-0000-4000-8000-000000000005","name":"Datei","url":"file:///etc/passwd",)"
                    R"("url_resolved":"file:///etc/passwd","codec":"MP3","hls":0}])";
    standIn.answer(fileOnly);
    DirectoryDialog& dialog = open();
    ASSERT_TRUE(search(dialog, QStringLiteral("Datei")));
    EXPECT_EQ(dialog.statusL->text(), QStringLiteral("keine Sender gefunden"));
    EXPECT_EQ(dialog.ergebnisse->rowCount(), 0);
    EXPECT_FALSE(dialog.hinzufuegenB->isEnabled());
}

TEST_F(Directory, CtrlFOpensItInEitherModeAndItsControlsHaveNames)
{
    fx.start();
    fx->show();
    fx->songLB->setFocus();
    EXPECT_EQ(fx->senderverzeichnisD, nullptr);  // nothing of it before it is first opened
    QTest::keyClick(fx->songLB, Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(fx->senderverzeichnisD, nullptr);
    DirectoryDialog& dialog = *fx->senderverzeichnisD;
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Senderverzeichnis"));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == dialog.sucheE; }));
    dialog.hide();

    fx->dasRadioB->click();
    ASSERT_TRUE(fx->radiomodus());
    fx->activateWindow();
    fx->radiosenderLB->setFocus();
    QTest::keyClick(fx->radiosenderLB, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(dialog.isVisible());
    // Opening again shows the dialog that was hidden; a second one would leave this reference
    // pointing at the wrong object.
    EXPECT_EQ(fx->senderverzeichnisD, &dialog);

    // The station editor's button opens it as well.
    dialog.hide();
    fx->radioCBDblClick();
    fx->senderverzeichnisB->click();
    EXPECT_TRUE(dialog.isVisible());

    // findChildren also returns the inner widgets Qt builds for itself, such as viewports and
    // scroll bars. The check is therefore limited to four control types, and among these to the
    // ones the Tab key reaches.
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
                             || qobject_cast<QTableWidget*>(w);
        if (control && (w->focusPolicy() & Qt::TabFocus)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        }
    }
    EXPECT_FALSE(fx->senderverzeichnisB->accessibleName().isEmpty());
}

TEST_F(Directory, TheServerComesFromTheEnvironmentBeforeTheBuiltInOne)
{
    struct Case {
        const char* value;
        QString expected;
    };
    const QString builtIn = QString::fromUtf8(kStationDirectoryUrl);
    // Blanks around the value are dropped while its trailing slash stays. A null pointer stands
    // for a variable that is not set at all.
    for (const Case& c : {Case{"http://127.0.0.1:1234", QStringLiteral("http://127.0.0.1:1234")},
                          Case{"  http://127.0.0.1:1234/  ", QStringLiteral("http://127.0.0.1:1234/")}, Case{"", builtIn},
                          Case{nullptr, builtIn}}) {
        if (c.value)
            qputenv("MP3_STATION_DIRECTORY_URL", c.value);
        else
            qunsetenv("MP3_STATION_DIRECTORY_URL");
        // The expected value changes with each round, so the function must read the environment at
        // each call and may not keep its first answer.
        EXPECT_EQ(stationDirectoryAddress(), c.expected) << (c.value ? c.value : "(unset)");
    }
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // run after this one.
    qunsetenv("MP3_STATION_DIRECTORY_URL");
}

}  // namespace
