// The settings file mp3.ini: read at start-up, written at the end.
#include "file_name.h"
#include "form_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSlider>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// The file is closed when f goes out of scope, so a form started afterwards reads the whole data.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A missing file and an empty one both give an empty array, so a test that must tell them apart
// checks for existence as well.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The defaults are what a form shows when its settings file says nothing, so a case lists only the
// values up to the last one that differs. The initialisers go by position: {20, false, -300, -20}
// sets volume, levelling, left and top.
struct Expected {
    int volume = 20;  // no sound output: the engine tells no volume
    bool levelling = false;
    int left = 50;
    int top = 50;
    bool radio = false;
    QString error = {};
};

struct Case {
    const char* name;
    QByteArray ini;  // lines 2.. (line 1 is left empty)
    Expected expected;
};
}  // namespace

TEST(Settings, ReadingFollowsTheLineRules)
{
    const Case cases[] = {
        {"three lines", "\r\n\r\n45\r\n", {45}},
        {"volume below range", "\n\n5\n", {20}},
        {"volume above range", "\n\n150\n", {100}},
        {"levelling from lowest 8 bits: 2", "\n\n\n2\n", {20, true}},
        {"levelling from lowest 8 bits: 256", "\n\n\n256\n", {20, false}},
        {"negative window place", "\n\n\n\n-300\n-20\n", {20, false, -300, -20}},
        {"radio from lowest 8 bits: 257", "\n\n\n\n\n\n\n257\n", {20, false, 50, 50, true}},
        {"radio from lowest 8 bits: 2", "\n\n\n\n\n\n\n2\n", {20, false, 50, 50, false}},
        {"bad number keeps earlier lines", "\n\n60\nzwei\n120\n",
         {60, false, 50, 50, false, QStringLiteral("'zwei' ist kein gültiger Integerwert")}},
        {"blank inside a number", "\n\n4 5\n", {20, false, 50, 50, false, QStringLiteral("'4 5' ist kein gültiger Integerwert")}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormFixture f({}, false);
        // The file has to be in place before start(), which reads it.
        writeFile(f.dataPath(QStringLiteral("mp3.ini")), c.ini);
        f.start();
        EXPECT_EQ(f->volumeTB->value(), c.expected.volume);
        EXPECT_EQ(f->lautanpassenCB->isChecked(), c.expected.levelling);
        EXPECT_EQ(f->shellState().fenster_links, c.expected.left);
        EXPECT_EQ(f->shellState().fenster_oben, c.expected.top);
        EXPECT_EQ(f->shellState().radio_beim_start, c.expected.radio);
        EXPECT_EQ(f->radiosenderLB->currentRow(), -1);
        EXPECT_EQ(f.errors, c.expected.error.isEmpty() ? QStringList() : QStringList{c.expected.error});
        // The start-up went on after the settings: the window stands at the place read.
        EXPECT_EQ(f->pos(), QPoint(c.expected.left, c.expected.top));
        EXPECT_TRUE(f->shellState().einstellungen_gelesen);
    }
}

TEST(Settings, FoldersAreTakenAndAMissingFileIsCreatedEmpty)
{
    QTemporaryDir musik;
    FormFixture f({}, false);
    writeFile(f.dataPath(QStringLiteral("mp3.ini")),
              musik.path().toUtf8() + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n/listen/\r\n");
    f.start();
    EXPECT_EQ(f->playlistState().aktueller_ordner, musik.path());
    EXPECT_EQ(f->baum_pfad(), musik.path());
    EXPECT_EQ(f->playlistState().playlist_ordner, QStringLiteral("/listen/"));

    // Without a file, start() creates an empty one and the playlist folder falls back to the
    // fixture's own folder.
    FormFixture leer({}, false);
    leer.start();
    EXPECT_TRUE(QFile::exists(leer.dataPath(QStringLiteral("mp3.ini"))));
    EXPECT_EQ(readFile(leer.dataPath(QStringLiteral("mp3.ini"))), QByteArray());
    EXPECT_EQ(leer->playlist_ordner(), leer.folder());
    EXPECT_TRUE(leer.errors.isEmpty());
}

TEST(Settings, AStationIndexOutsideTheListSelectsNone)
{
    FormFixture f({}, false);
    writeFile(f.dataPath(QStringLiteral("mp3.ini")), "\n\n\n\n\n\n7\n");
    f.start();
    EXPECT_EQ(f->radiosenderLB->currentRow(), -1);
    EXPECT_TRUE(f.errors.isEmpty());
}

TEST(Settings, WrittenNineLinesAreReadBack)
{
    QTemporaryDir musik;
    FormFixture f({}, false);
    f.start();
    f->playlistState().aktueller_ordner = musik.path();
    f->volumeTB->setValue(64);
    f->lautanpassenCB->setChecked(true);
    f->move(-300, 80);
    f->playlistState().playlist_ordner = QStringLiteral("/listen/");
    f->schreibeini();
    ASSERT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    const QByteArray written = readFile(f.dataPath(QStringLiteral("mp3.ini")));
    const QList<QByteArray> lines = written.split('\n');
    // Splitting at the line feed leaves an empty tenth piece after the last line, and the carriage
    // return stays on the other nine, hence the '\r' in the comparisons.
    ASSERT_EQ(lines.size(), 10);  // nine lines, each ended by CR LF
    EXPECT_TRUE(written.endsWith("\r\n"));
    EXPECT_EQ(lines[0], musik.path().toUtf8() + '\r');
    EXPECT_EQ(lines.mid(2, 7), (QList<QByteArray>{"64\r", "1\r", "-300\r", "80\r", "-1\r", "0\r", "/listen/\r"}));

    FormFixture zweite({}, false);
    writeFile(zweite.dataPath(QStringLiteral("mp3.ini")), written);
    zweite.start();
    EXPECT_EQ(zweite->aktueller_ordner(), musik.path());
    EXPECT_EQ(zweite->volumeTB->value(), 64);
    EXPECT_TRUE(zweite->lautanpassenCB->isChecked());
    EXPECT_EQ(zweite->pos(), QPoint(-300, 80));
    EXPECT_EQ(zweite->playlist_ordner(), QStringLiteral("/listen/"));
    EXPECT_TRUE(zweite.errors.isEmpty());
}

// Saving settings the file already holds leaves the file alone (no new file, no flush);
// a change replaces it.
TEST(Settings, UnchangedSettingsLeaveTheFileAloneAndAChangeReplacesIt)
{
    FormFixture f({}, false);
    f.start();
    const QByteArray path = QFile::encodeName(f.dataPath(QStringLiteral("mp3.ini")));
    // start() has only created an empty file, so a first save is needed before its inode and
    // content can serve as the baseline.
    f->schreibeini();
    struct stat first {};
    ASSERT_EQ(stat(path.constData(), &first), 0);
    const QByteArray written = readFile(QFile::decodeName(path));

    f->schreibeini();
    struct stat again {};
    ASSERT_EQ(stat(path.constData(), &again), 0);
    EXPECT_EQ(again.st_ino, first.st_ino);
    EXPECT_EQ(readFile(QFile::decodeName(path)), written);

    f->move(-300, 80);
    f->schreibeini();
    struct stat changed {};
    ASSERT_EQ(stat(path.constData(), &changed), 0);
    // A new inode number shows that another file took the old one's place instead of the old one
    // being rewritten.
    EXPECT_NE(changed.st_ino, first.st_ino);
    EXPECT_TRUE(readFile(QFile::decodeName(path)).contains("\r\n-300\r\n80\r\n"));
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
}

// A write that fails half-way (here: the file size limit) reports the error and leaves
// the old file whole, without a temporary file beside it.
TEST(Settings, AFailedWriteLeavesTheOldFileWhole)
{
    FormFixture f({}, false);
    // These 12 bytes fit under the limit of 16 set below; the new folder line alone does not.
    const QByteArray old = "/alt\r\n\r\n50\r\n";
    writeFile(f.dataPath(QStringLiteral("mp3.ini")), old);
    f.start();
    f->playlistState().aktueller_ordner = QStringLiteral("/a/rather/long/folder/name/that/does/not/fit");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
    // write fail with an error the form can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again.
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    f->schreibeini();
    // The limit holds for the whole process, so it is lifted before any assertion can leave the
    // test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(f.errors.size(), 1);
    EXPECT_TRUE(f.errors[0].startsWith(QStringLiteral("E/A-Fehler"))) << f.errors[0].toStdString();
    EXPECT_EQ(readFile(f.dataPath(QStringLiteral("mp3.ini"))), old);
    EXPECT_EQ(QDir(f.folder()).entryList(QDir::Files), QStringList{QStringLiteral("mp3.ini")});
}

// A music folder M\xe4rz (Latin-1) with a sub-folder and a dozen folders after it, so that
// the tree can scroll any of them to its top.
class SettingsBytesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names are made with mkdir from raw bytes because a lone \xe4 or \xfc is not valid
        // UTF-8.
        ASSERT_EQ(mkdir(folder.constData(), 0755), 0);
        ASSERT_EQ(mkdir((folder + "/Fr\xfchling").constData(), 0755), 0);
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(QDir(musik.path()).mkdir(QStringLiteral("N%1").arg(i, 2, 10, QChar(u'0'))));
    }

    QTemporaryDir musik;
    // base and folder are built from the members above them, so the declaration order matters.
    const QByteArray base = QFile::encodeName(musik.path());
    const QByteArray folder = base + "/M\xe4rz";
};

TEST_F(SettingsBytesTest, FolderLinesKeepTheirBytesAndLineTwoScrollsTheTree)
{
    const struct {
        QByteArray line1;
        QByteArray line2;
    } cases[] = {
        {folder + "/Fr\xfchling", "M\xe4rz"},
        {folder, "N03"},  // a folder after it
        {folder, base.mid(base.lastIndexOf('/') + 1)},  // an ancestor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line1.toHex().toStdString() + " / " + c.line2.toHex().toStdString());
        FormFixture f({}, false);
        // All nine lines are filled with values the form takes unchanged, so saving straight after
        // the start must give back the same bytes.
        const QByteArray ini = c.line1 + "\r\n" + c.line2 + "\r\n50\r\n0\r\n10\r\n10\r\n-1\r\n0\r\n" + folder + "/\r\n";
        writeFile(f.dataPath(QStringLiteral("mp3.ini")), ini);
        f.start();
        f->show();
        EXPECT_EQ(fileNameBytes(f->baum_pfad()), c.line1);
        EXPECT_EQ(fileNameBytes(f->FileList1->directory()), c.line1);
        const QModelIndex top = f->ShellTreeView1->firstVisibleNode();
        EXPECT_EQ(top.data(FolderModel::NameBytesRole).toByteArray(), c.line2);
        f->schreibeini();
        EXPECT_EQ(readFile(f.dataPath(QStringLiteral("mp3.ini"))), ini);
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    }
}
