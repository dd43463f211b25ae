// The engine's error codes after failed calls on files and handles, its log hook, and the
// log texts (causes, addresses without user info).
#include "engine_test_util.h"
#include "log_text.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

struct Lines {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;

    static void take(int level, const char* text, void* user)
    {
        auto* self = static_cast<Lines*>(user);
        std::lock_guard lock(self->mutex);
        self->lines.emplace_back(level, text);
    }
    std::string all()
    {
        std::lock_guard lock(mutex);
        std::string text;
        for (const auto& [level, line] : lines)
            text += std::to_string(level) + " " + line + "\n";
        return text;
    }
};

// Takes the engine's lines of `minLevel` and above while it lives.
struct LogHook {
    Lines lines;
    explicit LogHook(int minLevel) { BASS_SetLogProc(&Lines::take, minLevel, &lines); }
    ~LogHook() { BASS_SetLogProc(nullptr, 0, nullptr); }
};

}  // namespace

TEST(ErrorCode, FailedFileOpensTellTheirCauseAndTheLogNamesTheFile)
{
    EngineReset reset;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string fifo = dir.filePath(QStringLiteral("pipe.mp3")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        int code;
        const char* cause;  // in the log line
    };
    const Case cases[] = {
        {fixture("does-not-exist.mp3"), BASS_ERROR_FILEOPEN, "file not found"},
        {fifo, BASS_ERROR_NOTFILE, "not a regular file (a FIFO)"},
        {MP3_FIXTURE_DIR, BASS_ERROR_NOTFILE, "not a regular file (a folder)"},
        {fixture("empty.mp3"), BASS_ERROR_FILEFORM, "format not recognised"},
        {fixture("text.mp3"), BASS_ERROR_FILEFORM, "format not recognised"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LogHook hook(BASS_LOG_DEBUG);
        for (std::uint32_t flags : {BASS_STREAM_AUTOFREE, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT}) {
            EXPECT_EQ(BASS_StreamCreateFile(false, c.path.c_str(), 0, 0, flags), 0u);
            EXPECT_EQ(BASS_ErrorGetCode(), c.code);
        }
        const std::string log = hook.lines.all();
        EXPECT_NE(log.find(c.path), std::string::npos) << log;
        EXPECT_NE(log.find(c.cause), std::string::npos) << log;
        EXPECT_EQ(log.rfind("0 open ", 0), 0u) << "a failure a caller reports is a debug line: " << log;
    }
    EXPECT_EQ(BASS_StreamCreateFile(false, nullptr, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
    EXPECT_EQ(BASS_StreamCreateFile(true, fixture("tone.mp3").c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);

    // A call that succeeds clears the code; a stale handle sets its own.
    const std::uint32_t h = BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
    EXPECT_TRUE(BASS_StreamFree(h));
    EXPECT_EQ(BASS_ChannelGetLength(h), kAll64);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

TEST(ErrorCode, EachThreadKeepsItsOwnCode)
{
    EXPECT_EQ(BASS_StreamCreateFile(false, fixture("does-not-exist.mp3").c_str(), 0, 0, 0), 0u);
    int other = -2;
    std::thread([&] {
        other = BASS_ErrorGetCode();
        BASS_ChannelGetLength(12345);
    }).join();
    EXPECT_EQ(other, BASS_OK);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
}

TEST(ErrorCode, LinesBelowTheHooksLevelAreNotHandedOver)
{
    LogHook hook(BASS_LOG_WARNING);
    EXPECT_EQ(BASS_StreamCreateFile(false, fixture("does-not-exist.mp3").c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(hook.lines.all(), "");
}

TEST(LogText, UserInfoIsCutFromEveryAddress)
{
    const std::pair<const char*, const char*> cases[] = {
        {"connect http://user:secret@host/x: refused", "connect http://host/x: refused"},
        {"https://me@host:8443/a?b=c and ftp://a:b@c", "https://host:8443/a?b=c and ftp://c"},
        {"http://us@er:pa@ss@host/", "http://host/"},
        {"\"http://u:p@h\"", "\"http://h\""},
        {"http://host/path@not-user-info", "http://host/path@not-user-info"},
        {"mail me@host, no address", "mail me@host, no address"},
        {"http://", "http://"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(withoutUserInfo(text), expected) << text;
}

TEST(LogText, CausesAreDescribedWithTheHttpStatusReadable)
{
    EXPECT_EQ(errorDescription(BASS_ERROR_HTTP + 404), "HTTP status 404");
    EXPECT_EQ(BASS_ErrorHttpStatus(BASS_ERROR_HTTP + 503), 503);
    EXPECT_FALSE(BASS_ErrorIsHttp(BASS_ERROR_CONNECT));
    EXPECT_EQ(errorDescription(BASS_ERROR_SSL_CERT), "TLS certificate not trusted");
    EXPECT_EQ(errorDescription(12345), "error 12345");
}
