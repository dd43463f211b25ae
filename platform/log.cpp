/*
 * Sends Qt's messages and the audio engine's lines through one handler to a replaceable sink.
 * Engine lines are logged again under the mp3Engine category, so they take the same path as the
 * player's own: handleMessage strips user info, then calls the sink under the log's mutex.
 * installLog fills in a default sink if none is set and only then installs the handler, so the
 * first message already has somewhere to go.
 */
#include "log.h"

#include "engine.h"
#include "journal.h"
#include "log_text.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "";
}

int syslogPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return 7;
    case QtInfoMsg: return 6;
    case QtWarningMsg: return 4;
    case QtCriticalMsg: return 3;
    case QtFatalMsg: return 2;
    }
    return 6;
}

void toStandardError(QtMsgType type, const char* category, const std::string& line)
{
    std::fprintf(stderr, "%s %s: %s\n", category, levelName(type), line.c_str());
}

// Whether standard error is a stream that systemd connected to the journal: its device and
// inode are in JOURNAL_STREAM ("<dev>:<ino>").
bool standardErrorIsJournal()
{
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat st {};
    if (!stream || ::fstat(STDERR_FILENO, &st) != 0)
        return false;
    unsigned long long device = 0, inode = 0;
    // The variable is inherited even when standard error was redirected since, so its being set
    // proves nothing: with "8:4321" in it, device 8 and inode 4321 must both match.
    return std::sscanf(stream, "%llu:%llu", &device, &inode) == 2 && device == st.st_dev && inode == st.st_ino;
}

// Standard error; without a terminal also the journal where one runs, and then the journal
// alone when standard error already leads there.
LogSink defaultSink()
{
    if (::isatty(STDERR_FILENO))
        return toStandardError;
    // Shared because a std::function must be copyable and a Journal, which owns its socket, is
    // not.
    auto journal = std::make_shared<Journal>();
    if (!journal->ok())
        return toStandardError;
    const bool alsoStandardError = !standardErrorIsJournal();
    return [journal, alsoStandardError](QtMsgType type, const char* category, const std::string& line) {
        const bool sent = journal->send(syslogPriority(type), category, line);
        if (alsoStandardError || !sent)
            toStandardError(type, category, line);
    };
}

struct Log {
    std::mutex mutex;
    LogSink sink;
};

Log& log()
{
    static Log instance;
    return instance;
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::string line = withoutUserInfo(text.toStdString());
    const char* category = context.category ? context.category : "default";
    {
        Log& l = log();
        std::lock_guard lock(l.mutex);
        // Runs under the lock, so lines of several threads do not mix and no sink is replaced in
        // the middle of a line; a sink must therefore not call setLogSink.
        if (l.sink)
            l.sink(type, category, line);
    }
}

void engineLine(int level, const char* text, void*)
{
    const QString line = QString::fromUtf8(text);
    if (level >= BASS_LOG_WARNING)
        qCWarning(mp3Engine).noquote() << line;
    else if (level == BASS_LOG_INFO)
        qCInfo(mp3Engine).noquote() << line;
    else
        qCDebug(mp3Engine).noquote() << line;
}

int engineLevel()
{
    if (mp3Engine().isDebugEnabled())
        return BASS_LOG_DEBUG;
    return mp3Engine().isInfoEnabled() ? BASS_LOG_INFO : BASS_LOG_WARNING;
}

}  // namespace

LogSink setLogSink(LogSink sink)
{
    Log& l = log();
    std::lock_guard lock(l.mutex);
    return std::exchange(l.sink, std::move(sink));
}

void installLog()
{
    {
        Log& l = log();
        std::lock_guard lock(l.mutex);
        if (!l.sink)
            l.sink = defaultSink();
    }
    qInstallMessageHandler(handleMessage);
    // The engine's level is worked out once, here; switching on the category's debug lines later
    // does not reach the engine.
    BASS_SetLogProc(engineLine, engineLevel(), nullptr);
}
