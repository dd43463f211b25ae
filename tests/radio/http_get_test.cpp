// The downloader: one done or error event on the window thread per transfer, the whole
// reply in the file, redirects followed, HTTP errors and broken transfers reported.
#include "http_get.h"
#include "local_http_server.h"
#include "wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace radiotest;

namespace {

// What the signals of one transfer have reported. The thread flag starts true and is combined with
// &=, so a single event on another thread leaves it false for good. It is also true when no event
// came, so tests check the counts as well.
struct Events {
    int done = 0;
    int errors = 0;
    QString file;
    qint64 size = -1;
    bool onWindowThread = true;
    int total() const { return done + errors; }
};

// Members are destroyed in reverse order, so the downloader goes before its folder and its server.
struct Download : testing::Test {
    LocalHttpServer server;
    QTemporaryDir dir;
    HttpGet get;
    Events events;

    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        get.setAgent(QStringLiteral("UtilMind HTTPGet"));
        get.setFileName(dir.filePath(QStringLiteral("temp.tmp")));
        // The last value is the largest reply accepted, 1048576 bytes; the failure test sends one
        // byte more.
        get.setLimits(2000, 1000, 1 << 20);
        // No context object is given, so Qt calls the lambda on the thread that emits. That is
        // what lets the thread check find a signal emitted from a worker.
        QObject::connect(&get, &HttpGet::doneFile, [this](const QString& file, qint64 size) {
            ++events.done;
            events.file = file;
            events.size = size;
            events.onWindowThread &= QThread::currentThread() == qApp->thread();
        });
        QObject::connect(&get, &HttpGet::error, [this] {
            ++events.errors;
            events.onWindowThread &= QThread::currentThread() == qApp->thread();
        });
    }

    // Starts a download and waits for its event, then a little longer for a second one.
    void fetch(const QByteArray& url)
    {
        get.setURL(QString::fromLatin1(url));
        get.start();
        // A failed ASSERT leaves fetch but not the test that called it; the counts checked
        // afterwards then fail too.
        ASSERT_TRUE(waitUntil([this] { return events.total() > 0; }, 8000));
        runEventsFor(100);
    }
    QByteArray fileContent() const
    {
        // A file that cannot be opened reads as empty, so compare with a body that is not.
        QFile f(get.fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(Download, WritesTheWholeReplyAndReportsOnceOnTheWindowThread)
{
    // The lines add up to 228890 bytes, too much for one read from the socket but well below the
    // size limit. The CR LF endings would show a file written in text mode.
    QByteArray body;
    for (int i = 0; i < 20000; ++i)
        body += "line " + QByteArray::number(i) + "\r\n";
    server.serve("/download/mp3.snd", body);
    fetch(server.url("/download/mp3.snd"));
    EXPECT_EQ(events.done, 1);
    EXPECT_EQ(events.errors, 0);
    EXPECT_TRUE(events.onWindowThread);
    EXPECT_EQ(events.file, get.fileName());
    EXPECT_EQ(events.size, body.size());
    EXPECT_EQ(fileContent(), body);
    EXPECT_FALSE(get.busy());
}

TEST_F(Download, SendsAcceptTypeAgentAndNoCache)
{
    server.serve("/a.m3u", "#EXTM3U\r\nhttp://x\r\n");
    fetch(server.url("/a.m3u"));
    ASSERT_EQ(server.requests().size(), 1);
    // Header names may come in any case, so the whole head is lowered and compared with lower-case
    // text, the agent name included. The line breaks around each expected header make it match a
    // complete line.
    const QByteArray head = server.requests().first().toLower();
    EXPECT_TRUE(head.startsWith("get /a.m3u http/1.1\r\n"));
    EXPECT_TRUE(head.contains("\r\naccept: */*\r\n"));
    EXPECT_TRUE(head.contains("\r\nuser-agent: utilmind httpget\r\n"));
    EXPECT_TRUE(head.contains("\r\ncache-control: no-cache\r\n"));
}

TEST_F(Download, FollowsRedirects)
{
    server.redirect("/old.m3u", server.url("/moved.m3u"));
    server.serve("/moved.m3u", "first\nsecond\n");
    fetch(server.url("/old.m3u"));
    // The redirect itself must raise no event; only the final reply counts.
    EXPECT_EQ(events.done, 1);
    EXPECT_EQ(fileContent(), QByteArray("first\nsecond\n"));
}

TEST_F(Download, FailuresGiveExactlyOneError)
{
    // The headers promise 1000 bytes and none of them follow, while the connection stays open.
    Reply stall;
    stall.kind = Reply::Kind::StallAfterHead;
    stall.body = QByteArray(1000, 'x');
    server.set("/stall", stall);
    // 50000 of the promised 100000 bytes arrive before the connection closes, so the shortfall
    // must be noticed by comparing with the announced length.
    Reply cut;
    cut.kind = Reply::Kind::CloseMidBody;
    cut.body = QByteArray(100000, 'y');
    server.set("/cut", cut);
    server.serve("/broken", "server error", 500);
    server.redirect("/loop", server.url("/loop"));
    // A redirect must not lead from the network to a file on this machine.
    server.redirect("/to-file", "file:///etc/passwd");
    Reply huge;
    huge.body = QByteArray((1 << 20) + 1, 'z');
    server.set("/huge", huge);

    const QList<std::pair<const char*, QByteArray>> cases = {
        {"404", server.url("/missing")},
        {"500", server.url("/broken")},
        {"stall after the headers", server.url("/stall")},
        {"closed in the middle of the body", server.url("/cut")},
        {"redirect loop", server.url("/loop")},
        {"redirect to a local file", server.url("/to-file")},
        {"reply over the size limit", server.url("/huge")},
        {"nobody listening", "http://127.0.0.1:9/x"},
        {"not an address", "no address"},
    };
    for (const auto& [what, url] : cases) {
        // The fixture lives through the whole loop, so each case needs fresh counts; otherwise
        // fetch would see the previous event and return at once.
        events = Events{};
        fetch(url);
        EXPECT_EQ(events.errors, 1) << what;
        EXPECT_EQ(events.done, 0) << what;
        EXPECT_TRUE(events.onWindowThread) << what;
    }
}

TEST_F(Download, UnwritableTargetIsAnError)
{
    server.serve("/a", "data");
    // The downloader is not expected to create missing folders. The server has a good reply ready,
    // so the error can come only from the target.
    get.setFileName(dir.filePath(QStringLiteral("no/such/folder/temp.tmp")));
    fetch(server.url("/a"));
    EXPECT_EQ(events.errors, 1);
    EXPECT_EQ(events.done, 0);
}

TEST_F(Download, StartWhileBusyIsIgnored)
{
    Reply stall;
    stall.kind = Reply::Kind::StallAfterHead;
    stall.body = "x";
    server.set("/stall", stall);
    server.serve("/other", "other");
    get.setURL(QString::fromLatin1(server.url("/stall")));
    get.start();
    // Waits until the request has reached the server, so the second start certainly meets a
    // running transfer.
    ASSERT_TRUE(waitUntil([this] { return server.requestCount("/stall") == 1; }));
    get.setURL(QString::fromLatin1(server.url("/other")));
    get.start();
    EXPECT_TRUE(get.busy());
    ASSERT_TRUE(waitUntil([this] { return events.total() > 0; }, 8000));
    runEventsFor(200);
    // The one error belongs to the stalled transfer. Had the second start been queued or had it
    // replaced the first, /other would have been requested.
    EXPECT_EQ(events.errors, 1);
    EXPECT_EQ(events.done, 0);
    EXPECT_EQ(server.requestCount("/other"), 0);

    // Once the event is delivered the next start goes through.
    fetch(server.url("/other"));
    EXPECT_EQ(events.done, 1);
}

TEST_F(Download, DestroyingTheDownloaderEndsItsTransfer)
{
    Reply stall;
    stall.kind = Reply::Kind::StallAfterHead;
    stall.body = "x";
    server.set("/stall", stall);
    // Hides the fixture's events inside this test. It is declared outside the inner block because
    // the lambdas hold a reference to it for as long as other exists.
    int events = 0;
    {
        HttpGet other;
        other.setLimits(2000, 60000, 1 << 20);
        other.setFileName(dir.filePath(QStringLiteral("other.tmp")));
        other.setURL(QString::fromLatin1(server.url("/stall")));
        QObject::connect(&other, &HttpGet::doneFile, [&] { ++events; });
        QObject::connect(&other, &HttpGet::error, [&] { ++events; });
        other.start();
        ASSERT_TRUE(waitUntil([this] { return server.requestCount("/stall") == 1; }));
    }
    // Gives an event that was already queued when the downloader was destroyed the chance to
    // arrive, which would be counted here.
    runEventsFor(100);
    EXPECT_EQ(events, 0);
    // The server's worker for /stall waits until the client leaves, so a count of 0 shows that the
    // transfer's socket was really closed.
    EXPECT_TRUE(waitUntil([this] { return server.openConnections() == 0; }, 3000));
}

}  // namespace
