// The station list file: reading by the text-file rules, writing with CR LF, byte for byte.
#include "error.h"
#include "form_fixture.h"
#include "radio_test_support.h"

#include <QFile>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace radiotest;

namespace {

struct StationFile : testing::Test {
    FormFixture fx{{}, false};
    // Makes lesesender() and schreibesender() work on the file that snd() names.
    void SetUp() override { fx->programm_ordner = fx.folder(); }
    QString snd() const { return fx.dataPath(QStringLiteral("mp3.snd")); }
};

struct ReadCase {
    const char* what;
    QByteArray file;
    QList<QByteArray> names;
    QList<QByteArray> addresses;
};

TEST_F(StationFile, ReadsRecordsByTheTextFileRules)
{
    // Lines pair up as name and address, and a missing last address is read as empty. A line end
    // closes its line and opens none: "A", its address and one blank line are three lines, so the
    // blank one is a second, nameless station. Byte 26 keeps what stands before it on its line,
    // hence "B" but no "C". A CR is dropped wherever it stands.
    const QList<ReadCase> cases = {
        {"empty file", "", {}, {}},
        {"two stations", "A\r\nhttp://a\r\nB\r\nhttp://b\r\n", {"A", "B"}, {"http://a", "http://b"}},
        {"LF only", "A\nhttp://a\n", {"A"}, {"http://a"}},
        {"three lines", "A\nhttp://a\nB\n", {"A", "B"}, {"http://a", ""}},
        {"no last line end", "A\r\nhttp://a", {"A"}, {"http://a"}},
        {"blank last line", "A\r\nhttp://a\r\n\r\n", {"A", ""}, {"http://a", ""}},
        {"byte 26 ends the file", "A\r\nhttp://a\r\nB\x1a\r\nC\r\nhttp://c\r\n", {"A", "B"}, {"http://a", ""}},
        {"stray CR dropped", "A\rX\r\nhttp://\ra\r\n", {"AX"}, {"http://a"}},
        {"empty name and address", "\r\n\r\n", {""}, {""}},
    };
    for (const ReadCase& c : cases) {
        // Each case needs a fresh form, since reading adds to the stations already there.
        FormFixture f{{}, false};
        f->programm_ordner = f.folder();
        writeBytes(f.dataPath(QStringLiteral("mp3.snd")), c.file);
        f->lesesender();
        EXPECT_EQ(storedNames(f.form()), c.names) << c.what;
        EXPECT_EQ(f->radioState().radioLB, c.addresses) << c.what;
        EXPECT_TRUE(f.errors.isEmpty()) << c.what;
    }
}

TEST_F(StationFile, MissingFileGivesAnEmptyListAndCreatesNothing)
{
    fx->lesesender();
    EXPECT_EQ(fx->radiosenderLB->count(), 0);
    EXPECT_TRUE(fx->radioState().radioLB.isEmpty());
    EXPECT_FALSE(QFile::exists(snd()));
}

TEST_F(StationFile, ReadingAppendsWithoutEmptyingFirst)
{
    writeBytes(snd(), "A\r\nhttp://a\r\n");
    fx->lesesender();
    // Names and addresses grow together; a caller that wants to replace the list has to empty both
    // first.
    fx->lesesender();
    EXPECT_EQ(storedNames(fx.form()), (QList<QByteArray>{"A", "A"}));
    EXPECT_EQ(fx->radioState().radioLB.size(), 2);
}

TEST_F(StationFile, NamesKeepTheirBytesAndShowAsText)
{
    writeBytes(snd(), "Sch\xf6n FM\r\nhttp://s\r\n\xc3\x9c" "ber\r\nhttp://u\r\n<b>x</b>\r\nhttp://b\r\n");
    fx->lesesender();
    EXPECT_EQ(storedNames(fx.form()), (QList<QByteArray>{"Sch\xf6n FM", "\xc3\x9c" "ber", "<b>x</b>"}));
    // Bytes that are valid UTF-8 (C3 9C) show as such, a lone F6 shows as Latin-1 ö, and markup
    // stays visible as typed.
    EXPECT_EQ(shownNames(fx.form()), (QStringList{QStringLiteral("Schön FM"), QStringLiteral("Über"),
                                                  QStringLiteral("<b>x</b>")}));
}

TEST_F(StationFile, WritesTwoLinesPerStationWithCrLf)
{
    fx->sender_anhaengen("A", "http://a");
    // The empty address still gets its own line; without it the next station's name would be read
    // as this one's address.
    fx->sender_anhaengen("B \xe4", "");
    fx->schreibesender();
    EXPECT_EQ(readBytes(snd()), QByteArray("A\r\nhttp://a\r\nB \xe4\r\n\r\n"));
}

TEST_F(StationFile, EmptyListIsWrittenAsEmptyFile)
{
    writeBytes(snd(), "old\r\nhttp://old\r\n");
    fx->schreibesender();
    // readBytes() also gives an empty array for a missing file, so the file's existence is checked
    // separately.
    EXPECT_TRUE(QFile::exists(snd()));
    EXPECT_EQ(readBytes(snd()), QByteArray());
}

TEST_F(StationFile, WritingWhatWasReadNormalisesOnlyLineEnds)
{
    // A trailing name without address gains an empty address line, so "B" ends as "B", CR LF, CR
    // LF. Stray CRs and everything from byte 26 on are not written back, while FF, FE and 80,
    // which are not valid UTF-8, pass through untouched.
    const QList<std::pair<QByteArray, QByteArray>> cases = {
        {"A\r\nhttp://a\r\n", "A\r\nhttp://a\r\n"},
        {"A\nhttp://a\nB", "A\r\nhttp://a\r\nB\r\n\r\n"},
        {"A\rB\nhttp://a", "AB\r\nhttp://a\r\n"},
        {"A\r\nhttp://a\r\n\x1a junk", "A\r\nhttp://a\r\n"},
        {"\xff\xfe\r\n\x80\r\n", "\xff\xfe\r\n\x80\r\n"},
    };
    for (const auto& [in, out] : cases) {
        FormFixture f{{}, false};
        f->programm_ordner = f.folder();
        const QString path = f.dataPath(QStringLiteral("mp3.snd"));
        writeBytes(path, in);
        f->lesesender();
        f->schreibesender();
        EXPECT_EQ(readBytes(path), out) << in.toStdString();
    }
}

TEST_F(StationFile, FailedWriteLeavesTheOldFileWholeAndReports)
{
    writeBytes(snd(), "old\r\nhttp://old\r\n");
    // Only added to the form's lists, so the file still differs from them when the write fails.
    fx->sender_anhaengen("new", "http://new");
    {
        UnwritableFolder locked(fx.folder());
        if (!locked.ok())
            GTEST_SKIP() << "cannot make a folder unwritable here";
        // Called directly and not through a button, the write runs inside guarded() so that its
        // failure ends up in fx.errors instead of leaving the test.
        guarded([&] { fx->schreibesender(); });
    }
    EXPECT_EQ(fx.errors, QStringList{QStringLiteral("Dateizugriff verweigert")});
    EXPECT_EQ(readBytes(snd()), QByteArray("old\r\nhttp://old\r\n"));
    // The failed write does not roll the list back.
    EXPECT_EQ(storedNames(fx.form()), QList<QByteArray>{"new"});
}

}  // namespace
