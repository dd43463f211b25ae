// The station list editor: lines "name ; address", saving into the lists and mp3.snd, and
// the update from the server's list.
#include "form_fixture.h"
#include "local_http_server.h"
#include "radio_test_support.h"
#include "wait.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace radiotest;

namespace {

TEST(StationLine, SplitsAtTheFirstSemicolonAndTrimsSpaces)
{
    // 1207 characters, 7 for the scheme and 1200 times "a". The expected address is the first
    // 1000, so 993 of the letters survive the cut.
    const QString longAddress = QStringLiteral("http://") + QString(1200, u'a');
    struct Case {
        QString line, name, address;
    };
    // Only spaces are trimmed, and only at the ends of each part: tabs and the double space inside
    // "Radio  A" stay. The first semicolon alone splits, so "A;B;C" gives "A" and "B;C". A line
    // without one serves as name and address alike.
    const QList<Case> cases = {
        {QStringLiteral("Radio A ; http://a"), QStringLiteral("Radio A"), QStringLiteral("http://a")},
        {QStringLiteral("   Radio  A   ;   http://a b  "), QStringLiteral("Radio  A"), QStringLiteral("http://a b")},
        {QStringLiteral("\tTab\t;\thttp://t\t"), QStringLiteral("\tTab\t"), QStringLiteral("\thttp://t\t")},
        {QStringLiteral("  http://only  "), QStringLiteral("http://only"), QStringLiteral("http://only")},
        {QStringLiteral("A;B;C"), QStringLiteral("A"), QStringLiteral("B;C")},
        {QStringLiteral(";http://x"), QString(), QStringLiteral("http://x")},
        {QStringLiteral("Name;"), QStringLiteral("Name"), QString()},
        {QStringLiteral("     "), QString(), QString()},
        {QStringLiteral("L ;") + longAddress, QStringLiteral("L"), longAddress.left(1000)},
    };
    for (const Case& c : cases) {
        // Both outputs start with a text of their own, so a case that expects an empty part also
        // proves that the old content was overwritten.
        QString name = QStringLiteral("stale");
        QString address = QStringLiteral("stale");
        TForm1::senderzeile_teilen(c.line, name, address);
        EXPECT_EQ(name, c.name) << c.line.toStdString();
        EXPECT_EQ(address, c.address) << c.line.toStdString();
    }
    EXPECT_EQ(TForm1::leerzeichen_entfernen(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(TForm1::leerzeichen_entfernen(QString()), QString());
}

// The order of the members matters: fx takes its station list address from the server, so the
// server has to be constructed before it, and it is destroyed after it.
struct Editor : testing::Test {
    LocalHttpServer server;
    FormFixture fx{{}, false, QString::fromLatin1(server.url("/download/mp3.snd"))};

    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test waits for a
        // server that never came up.
        ASSERT_TRUE(server.listening());
        // Makes the form read and write the same mp3.snd that snd() names.
        fx->programm_ordner = fx.folder();
    }
    QString snd() const { return fx.dataPath(QStringLiteral("mp3.snd")); }
    void setText(const QString& text) { fx->radioRE->setPlainText(text); }
    // Clicks "update vom Server " and waits until the title line reports the outcome.
    void update()
    {
        // Emptied first, because the outcome of an earlier update would end the wait below at
        // once.
        fx->SongL->clear();
        fx->radiolisteladenB->click();
        ASSERT_TRUE(waitUntil([this] { return !fx->SongL->text().isEmpty(); }));
    }
};

TEST_F(Editor, OpensWithOneLinePerStation)
{
    fx->sender_anhaengen("A", "http://a");
    // A station with neither name nor address still takes a line, " ; ", so lines and stations
    // stay in step.
    fx->sender_anhaengen("", "");
    fx->sender_anhaengen("Sch\xf6n", "http://s");
    fx->radiosenderLB->show();
    // Opening has to replace this text; if it only appended, the line would show up in the
    // comparison below.
    fx->radioRE->setPlainText(QStringLiteral("left over"));
    fx->radioCBDblClick();
    EXPECT_FALSE(fx->radioPanel->isHidden());
    EXPECT_TRUE(fx->radiosenderLB->isHidden());
    EXPECT_EQ(editorLines(fx.form()),
              (QStringList{QStringLiteral("A ; http://a"), QStringLiteral(" ; "), QStringLiteral("Schön ; http://s")}));
}

TEST_F(Editor, OpeningAndSavingReproducesTheList)
{
    // The names mix encodings: F6 alone is ö in Latin-1, C3 9C is Ü in UTF-8. Both must come back
    // unchanged, so saving cannot write the whole text in one encoding. The literal is split
    // before "ber" because "b" and "e" would otherwise be read as further hex digits.
    const QByteArray file = "Sch\xf6n FM\r\nhttp://s/\xe4\r\n\xc3\x9c" "ber\r\nhttp://u\r\n  Spaced  \r\n  http://sp  \r\n";
    writeBytes(snd(), file);
    fx->lesesender();
    fx->radiosenderLB->setCurrentRow(1);
    fx->radioCBDblClick();
    fx->radiolistesaveB->click();
    EXPECT_TRUE(fx.errors.isEmpty());
    // Only the third station differs: its outer spaces are lost because saving parses the line " ;
    // " style and trims both parts.
    EXPECT_EQ(readBytes(snd()), QByteArray("Sch\xf6n FM\r\nhttp://s/\xe4\r\n\xc3\x9c" "ber\r\nhttp://u\r\nSpaced\r\nhttp://sp\r\n"));
    EXPECT_EQ(fx->radiosenderLB->count(), 3);
    EXPECT_EQ(fx->radioState().radioLB.size(), 3);
    // Row 1 was selected before the editor opened; saving leaves no row selected.
    EXPECT_TRUE(fx->radiosenderLB->selectedItems().isEmpty());
    EXPECT_TRUE(fx->radioPanel->isHidden());
    EXPECT_FALSE(fx->radiosenderLB->isHidden());
}

TEST_F(Editor, ANameWithASemicolonSplitsButKeepsItsBytes)
{
    writeBytes(snd(), "K\xf6ln  ; Radio\r\nhttp://k\r\nM\xfcnchen\r\nhttp://m\r\n");
    fx->lesesender();
    fx->radioCBDblClick();
    fx->radioRE->appendPlainText(QStringLiteral("Neu ; http://n"));  // a line the user adds
    fx->radiolistesaveB->click();
    EXPECT_TRUE(fx.errors.isEmpty());
    // F6 and FC stay single bytes although one line was split differently and another was added.
    // Keeping the stored bytes therefore must not depend on an unchanged text.
    EXPECT_EQ(readBytes(snd()),
              QByteArray("K\xf6ln\r\nRadio ; http://k\r\nM\xfcnchen\r\nhttp://m\r\nNeu\r\nhttp://n\r\n"));
}

TEST_F(Editor, SavingParsesEveryNonEmptyLine)
{
    fx->radioCBDblClick();
    // Seven lines give five stations: the empty line in the middle and the one after the last line
    // end are dropped. The line of three spaces is not empty and becomes a station without name
    // and address, and ";x;y" has an empty name and the address "x;y".
    setText(QStringLiteral("A ; http://a\n\nNo separator\n   \n;x;y\nNeu ; http://n\xfc\n"));
    fx->radiolistesaveB->click();
    EXPECT_EQ(shownNames(fx.form()),
              (QStringList{QStringLiteral("A"), QStringLiteral("No separator"), QString(), QString(), QStringLiteral("Neu")}));
    // The typed ü has no stored byte to go back to and is written as UTF-8, C3 BC.
    EXPECT_EQ(fx->radioState().radioLB, (QList<QByteArray>{"http://a", "No separator", "", "x;y", "http://n\xc3\xbc"}));
    // The three bare line ends after "No separator" are the empty name and address of the blank
    // station, then the empty name that belongs to "x;y".
    EXPECT_EQ(readBytes(snd()),
              QByteArray("A\r\nhttp://a\r\nNo separator\r\nNo separator\r\n\r\n\r\n\r\nx;y\r\nNeu\r\nhttp://n\xc3\xbc\r\n"));
}

TEST_F(Editor, ExitDiscardsTheEdits)
{
    fx->sender_anhaengen("A", "http://a");
    // Shown first, so that finding it hidden at the end is a real change.
    fx->senderP->show();
    fx->radioCBDblClick();
    setText(QStringLiteral("B ; http://b"));
    fx->radiolisteexitB->click();
    EXPECT_TRUE(fx->radioPanel->isHidden());
    EXPECT_TRUE(fx->senderP->isHidden());
    EXPECT_EQ(shownNames(fx.form()), QStringList{QStringLiteral("A")});
    // Opening again fills the text from the station list, so the discarded line must not come
    // back.
    fx->radioCBDblClick();
    EXPECT_EQ(editorLines(fx.form()), QStringList{QStringLiteral("A ; http://a")});
}

TEST_F(Editor, FailedSaveKeepsTheEditorOpenAndTheOldFile)
{
    writeBytes(snd(), "old\r\nhttp://old\r\n");
    fx->lesesender();
    fx->radioCBDblClick();
    setText(QStringLiteral("new ; http://new"));
    {
        // The lock lives only in this block, so the folder is writable again before the fixture
        // cleans up. A skip leaves the test from inside it and still runs the destructor.
        UnwritableFolder locked(fx.folder());
        if (!locked.ok())
            GTEST_SKIP() << "cannot make a folder unwritable here";
        fx->radiolistesaveB->click();
    }
    EXPECT_EQ(fx.errors, QStringList{QStringLiteral("Dateizugriff verweigert")});
    EXPECT_FALSE(fx->radioPanel->isHidden());
    // After the failure the list already holds the edited station while the file holds the old
    // one; the open editor still has the text for another try.
    EXPECT_EQ(shownNames(fx.form()), QStringList{QStringLiteral("new")});
    EXPECT_EQ(readBytes(snd()), QByteArray("old\r\nhttp://old\r\n"));
}

TEST_F(Editor, UpdateAppendsTheServersListAfterASeparator)
{
    // The fifth line, "odd", has no address line after it and becomes "odd ; " in the editor. C4
    // is Ä in Latin-1.
    server.serve("/download/mp3.snd", "Server A\r\nhttp://sa\r\nServer \xc4\r\nhttp://sb\r\nodd\r\n");
    fx->sender_anhaengen("Mine", "http://mine");
    fx->radioCBDblClick();
    ASSERT_TRUE(fx->anhaengenRB->isChecked());
    update();
    EXPECT_EQ(fx->SongL->text(), QStringLiteral("Update: Liste vom Server wurde angefügt"));
    // The second update appends the same list again: duplicates are not merged, and each block
    // gets its own separator. With "Mine" that makes 1 + 4 + 4 = 9 lines.
    update();
    const QStringList server = {QStringLiteral("---------------"), QStringLiteral("Server A ; http://sa"),
                                QStringLiteral("Server Ä ; http://sb"), QStringLiteral("odd ; ")};
    EXPECT_EQ(editorLines(fx.form()), QStringList{QStringLiteral("Mine ; http://mine")} + server + server);
    EXPECT_EQ(shownNames(fx.form()), QStringList{QStringLiteral("Mine")});  // nothing saved yet

    fx->radiolistesaveB->click();
    // The Ä that came from the server is saved as the byte received, C4, and not as UTF-8, so the
    // bytes of downloaded names are kept as well.
    EXPECT_EQ(storedNames(fx.form()),
              (QList<QByteArray>{"Mine", "---------------", "Server A", "Server \xc4", "odd", "---------------",
                                 "Server A", "Server \xc4", "odd"}));
    // The separator line has no semicolon, so saving makes it a station whose address equals its
    // name.
    EXPECT_EQ(fx->radioState().radioLB.at(1), QByteArray("---------------"));
}

TEST_F(Editor, UpdateReplacesTheText)
{
    server.serve("/download/mp3.snd", "Server A\r\nhttp://sa\r\n");
    fx->sender_anhaengen("Mine", "http://mine");
    fx->radioCBDblClick();
    fx->ueberschrRB->setChecked(true);
    update();
    EXPECT_EQ(fx->SongL->text(), QStringLiteral("Update: Liste vom Server wurde übernommen"));
    EXPECT_EQ(editorLines(fx.form()), QStringList{QStringLiteral("Server A ; http://sa")});

    // An empty server list empties the text; saving then empties the station list.
    server.serve("/download/mp3.snd", "");
    update();
    EXPECT_EQ(fx->radioRE->toPlainText(), QString());
    fx->radiolistesaveB->click();
    EXPECT_EQ(fx->radiosenderLB->count(), 0);
    EXPECT_EQ(readBytes(snd()), QByteArray());
}

TEST_F(Editor, UpdateFailureLeavesTheTextAndSaysSo)
{
    fx->sender_anhaengen("Mine", "http://mine");
    fx->radioCBDblClick();
    // "cut" has to come second: the first pass relies on no reply being set for the path, and a
    // reply once set stays for the rest of the test.
    for (const char* reply : {"404", "cut"}) {
        if (QByteArray(reply) == "cut") {
            Reply cut;
            cut.kind = Reply::Kind::CloseMidBody;
            // Long enough to arrive in part; none of these bytes may reach the text when the
            // transfer breaks off.
            cut.body = QByteArray(50000, 'x');
            server.set("/download/mp3.snd", cut);
        }
        update();
        EXPECT_EQ(fx->SongL->text(), QStringLiteral("Problem beim Update der Senderliste")) << reply;
        EXPECT_EQ(editorLines(fx.form()), QStringList{QStringLiteral("Mine ; http://mine")}) << reply;
    }
}

TEST_F(Editor, DownloadsGoToAPrivateFolderAndAreDeleted)
{
    server.serve("/download/mp3.snd", "A\r\nhttp://a\r\n");
    fx->radioCBDblClick();
    update();
    const QString folder = fx->radioState().download_ordner->path();
    // The added slash compares whole folder names: with a current folder /a/b, a download folder
    // /a/bc does not count as inside it.
    EXPECT_FALSE(folder.startsWith(QDir::currentPath() + u'/'));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace

// The server's address is built in; MP3_STATION_LIST_URL overrides it for a run.
TEST(StationListAddress, TheEnvironmentOverridesTheBuiltInAddress)
{
    const QByteArray saved = qgetenv("MP3_STATION_LIST_URL");
    // Kept apart from the value, because an empty result of qgetenv() does not show whether the
    // variable was unset or set to nothing.
    const bool wasSet = qEnvironmentVariableIsSet("MP3_STATION_LIST_URL");
    const QString builtIn = QString::fromUtf8(kStationListUrl);
    struct Case {
        const char* value;  // nullptr: not set
        QString expected;
    } cases[] = {{nullptr, builtIn},
                 {"http://127.0.0.1:8123/liste/mp3.snd", QStringLiteral("http://127.0.0.1:8123/liste/mp3.snd")},
                 {"", builtIn},
                 {"  ", builtIn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(not set)");
        if (c.value)
            qputenv("MP3_STATION_LIST_URL", c.value);
        else
            qunsetenv("MP3_STATION_LIST_URL");
        // The variable changes within one process, so the address has to be looked up at each
        // call; a value remembered from the first case would fail the second. An empty or blank
        // value counts as not set.
        EXPECT_EQ(stationListAddress(), c.expected);
    }
    // The environment belongs to the whole process, so it is put back for later tests. The loop
    // uses EXPECT, which does not leave the function, and so a failed case still gets here.
    wasSet ? qputenv("MP3_STATION_LIST_URL", saved) : qunsetenv("MP3_STATION_LIST_URL");
}
