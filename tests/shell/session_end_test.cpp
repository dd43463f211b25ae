// The end of a session: the signals that wake the event loop, and the player ending without a
// question, as its X button ends it, its failures on standard error.
#include "error.h"
#include "form_fixture.h"
#include "shell/signal_wake.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSlider>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Standard error of this process goes to a file while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const QByteArray path = QFile::encodeName(dir_.filePath(QStringLiteral("stderr")));
        file_ = std::fopen(path.constData(), "w+");
        ::dup2(::fileno(file_), 2);
    }
    ~StandardErrorCapture() { restore(); }
    QByteArray text()
    {
        restore();
        QFile f(dir_.filePath(QStringLiteral("stderr")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
        std::fclose(file_);
    }
    QTemporaryDir dir_;
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

QList<QByteArray> iniLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = f.readAll();
    data.replace("\r", "");
    return data.split('\n');
}

struct SessionFixture : FormFixture {
    SessionFixture() : FormFixture({}, false)
    {
        start();
        form().show();
        form().move(123, 45);
        form().volumeTB->setValue(67);
        downloads = QFileInfo(form().download_datei(QStringLiteral("temp.tmp"))).absolutePath();
    }
    QString downloads;
};
}  // namespace

TEST(SignalWake, EachSessionSignalRunsItsHandlerFromTheEventLoop)
{
    QList<int> seen;
    SignalWake wake([&](int s) { seen.append(s); });
    ASSERT_TRUE(wake.armed());
    for (int s : {SIGTERM, SIGHUP, SIGINT}) {
        ::raise(s);
        EXPECT_TRUE(seen.isEmpty() || seen.last() != s) << "ran inside the signal handler";
        EXPECT_TRUE(waitUntil([&] { return !seen.isEmpty() && seen.last() == s; }, 2000)) << "signal " << s;
    }
    EXPECT_EQ(seen, (QList<int>{SIGTERM, SIGHUP, SIGINT}));
}

TEST(SessionEnd, WritesTheSettingsRemovesTheDownloadsAndEndsTheLoop)
{
    SessionFixture f;
    ASSERT_TRUE(QFileInfo(f.downloads).isDir());
    const QString ini = f.dataPath(QStringLiteral("mp3.ini"));
    QFile::remove(ini);
    int ended = -1;
    QTimer::singleShot(0, [&] { f->sitzung_beenden(); });
    ended = QCoreApplication::exec();
    EXPECT_EQ(ended, 0);
    const auto lines = iniLines(ini);
    ASSERT_GE(lines.size(), 9) << "settings not written";
    EXPECT_EQ(lines[2], "67");
    EXPECT_EQ(lines[4], "123");
    EXPECT_EQ(lines[5], "45");
    EXPECT_FALSE(QFileInfo::exists(f.downloads));
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    // Ended once: the window's destruction and a second end write nothing more.
    QFile::remove(ini);
    f->ende_ohne_rueckfrage();
    f.form().FormDestroy();
    EXPECT_FALSE(QFileInfo::exists(ini));
}

// The settings cannot be written (their name is taken by a folder): the failure goes to
// standard error, no message waits for an answer, and the player ends all the same.
TEST(SessionEnd, ASettingsFileThatCannotBeWrittenIsReportedOnStandardError)
{
    SessionFixture f;
    const QString ini = f.dataPath(QStringLiteral("mp3.ini"));
    QFile::remove(ini);
    ASSERT_TRUE(QDir().mkdir(ini));
    StandardErrorCapture captured;
    f->ende_ohne_rueckfrage();
    const QByteArray text = captured.text();
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    // The text as a line of its own; the log's line about it may come first.
    EXPECT_TRUE(text.startsWith("mp3: ") || text.contains("\nmp3: ")) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(f.downloads));
    // Errors are presented as before once the end is done.
    presentError(QStringLiteral("danach"));
    EXPECT_EQ(f.errors, QStringList{QStringLiteral("danach")});
}
