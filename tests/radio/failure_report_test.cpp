// What the user and the log learn when a station or a song does not play: the engine's error
// code, one warning naming the cause and the address or file, and the German cause in the
// title line's tool tip and the tray tip. Addresses are logged without their user info.
#include "child_process.h"
#include "engine.h"
#include "form_fixture.h"
#include "local_http_server.h"
#include "log.h"
#include "radio_test_support.h"
#include "wait.h"

#include <QLabel>
#include <QListWidget>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace radiotest;

namespace {

// The log's lines while it lives.
class LogCapture {
public:
    LogCapture()
    {
        installLog();
        previous_ = setLogSink([this](QtMsgType type, const char* category, const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back({type, category, line});
        });
    }
    ~LogCapture() { setLogSink(previous_); }

    struct Line {
        QtMsgType type;
        std::string category;
        std::string text;
    };
    std::vector<Line> lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Warnings whose text holds `part`.
    std::vector<std::string> warningsWith(const std::string& part)
    {
        std::vector<std::string> found;
        for (const auto& l : lines())
            if (l.type == QtWarningMsg && l.text.find(part) != std::string::npos)
                found.push_back(l.category + ": " + l.text);
        return found;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    LogSink previous_;
    std::mutex mutex_;
    std::vector<Line> lines_;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// An HTTPS server on 127.0.0.1 with a certificate of its own making, which nobody trusts.
class UntrustedTlsServer {
public:
    UntrustedTlsServer()
    {
        const std::string cert = dir_.filePath(QStringLiteral("cert.pem")).toStdString();
        const std::string key = dir_.filePath(QStringLiteral("key.pem")).toStdString();
        int made = -1;
        testsupport::runProcess({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                 "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                                 "-addext", "subjectAltName=IP:127.0.0.1"},
                                &made);
        if (made != 0)
            return;
        const char* serve =
            "import http.server, ssl, sys\n"
            "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
            "context.load_cert_chain(sys.argv[1], sys.argv[2])\n"
            "server = http.server.HTTPServer(('127.0.0.1', 0), http.server.BaseHTTPRequestHandler)\n"
            "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
            "print(server.server_address[1], flush=True)\n"
            "server.serve_forever()\n";
        int out[2];
        if (::pipe(out) != 0)
            return;
        pid_ = testsupport::spawnProcess({"/usr/bin/python3", "-c", serve, cert, key}, out[1]);
        ::close(out[1]);
        char text[16] = {};
        const ssize_t n = ::read(out[0], text, sizeof text - 1);
        ::close(out[0]);
        port_ = n > 0 ? std::atoi(text) : 0;
    }
    ~UntrustedTlsServer()
    {
        if (pid_ > 0)
            testsupport::stopProcess(pid_);
    }
    bool ok() const { return port_ > 0; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/stream"; }

private:
    QTemporaryDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

struct Failures : testing::Test {
    LocalHttpServer server;
    UntrustedTlsServer tls;
    LogCapture log;
    std::unique_ptr<FormFixture> fx;

    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        ASSERT_TRUE(tls.ok()) << "openssl or /usr/bin/python3 missing";
        fx = std::make_unique<FormFixture>();
        fx->start();
    }
    void TearDown() override { (*fx)->FormCloseQuery(); }
    TForm1& form() { return fx->form(); }

    // Connects a station as a pick from the list does; true once the attempt has ended.
    bool connect(const QString& name, const QString& url)
    {
        form().radiosenderLB->clear();
        form().radiosenderLB->addItem(name);
        form().radioState().radioLB = {url.toUtf8()};
        form().radiosenderLB->setCurrentRow(0);
        form().radiosenderLBClick();
        return waitUntil([&] { return form().radioState().radio_wartend == 0; }, 20000);
    }
    QString trayTip() { return form().trayicon()->toolTip(); }
    // The watchdog's renewal of the engine is done and the connection it started has ended.
    bool reconnected() { return !form().radioState().engine_erneuerung && form().radioState().radio_wartend == 0; }
};

}  // namespace

TEST_F(Failures, StationsThatFailTellTheirCauseInTheLogAndTheToolTip)
{
    Reply html;
    html.contentType = "text/html";
    html.body = "<html><body>" + QByteArray(20000, 'x') + "</body></html>";
    server.set("/page", html);
    Reply hls;
    hls.contentType = "application/vnd.apple.mpegurl";
    hls.body = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nseg1.ts\n";
    server.set("/hls", hls);

    struct Case {
        const char* name;
        std::string url;
        int code;
        const char* logged;  // the cause as the log names it
        QString shown;       // the cause in the tool tip
    };
    const Case cases[] = {
        // A label longer than 63 characters: the resolver refuses it without asking a server.
        {"unknown host", "http://" + std::string(70, 'n') + ".invalid/x.mp3", BASS_ERROR_NONAME,
         "host name not resolved", QStringLiteral("Name nicht gefunden")},
        {"refused port", "http://127.0.0.1:" + std::to_string(closedPort()) + "/x.mp3", BASS_ERROR_CONNECT,
         "connection refused", QStringLiteral("Verbindung abgelehnt")},
        {"404", server.url("/missing").toStdString(), BASS_ERROR_HTTP + 404, "HTTP status 404",
         QStringLiteral("Server antwortet 404")},
        {"HTML page", server.url("/page").toStdString(), BASS_ERROR_FILEFORM, "format not recognised",
         QStringLiteral("Format nicht erkannt")},
        {"untrusted certificate", tls.url(), BASS_ERROR_SSL_CERT, "TLS certificate not trusted",
         QStringLiteral("Zertifikat nicht vertrauenswürdig")},
        {"HLS playlist", server.url("/hls").toStdString(), BASS_ERROR_HLS, "HLS",
         QStringLiteral("Format nicht unterstützt: HLS")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BASS_StreamCreateURL(c.url.c_str(), 0, BASS_STREAM_STATUS, nullptr, nullptr), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), c.code);

        log.clear();
        form().radioState().verbindungsproblem = false;  // as after a station that played
        ASSERT_TRUE(connect(QString::fromLatin1(c.name), QString::fromStdString(c.url)));
        const auto warnings = log.warningsWith(c.url);
        ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
        EXPECT_NE(warnings[0].find(c.logged), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].rfind("mp3.radio: ", 0), 0u) << warnings[0];
        EXPECT_EQ(form().SongL->toolTip(), c.shown);
        EXPECT_TRUE(trayTip().endsWith(u'\n' + c.shown)) << trayTip().toStdString();

        // The watchdog's reconnection meets the same failure: it is not logged again, and the
        // title line says what it always says.
        form().radioTTimer();
        EXPECT_EQ(form().SongL->text(), QStringLiteral("Verbindungsproblem: ") + QString::fromLatin1(c.name));
        form().radioTTimer();
        ASSERT_TRUE(waitUntil([&] { return reconnected(); }, 20000));
        EXPECT_EQ(log.warningsWith(c.url).size(), 1u);
        EXPECT_EQ(form().SongL->toolTip(), c.shown);
    }
}

TEST_F(Failures, SongsThatCannotPlayTellTheirCause)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp3"));
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    struct Case {
        QString path;
        int code;
        const char* logged;
        QString shown;
    };
    const Case cases[] = {
        {fifo, BASS_ERROR_NOTFILE, "not a regular file", QStringLiteral("Keine reguläre Datei")},
        {dir.filePath(QStringLiteral("gone.mp3")), BASS_ERROR_FILEOPEN, "file not found", QStringLiteral("Datei nicht gefunden")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(BASS_StreamCreateFile(false, c.path.toUtf8().constData(), 0, 0, BASS_STREAM_AUTOFREE), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), c.code);

        log.clear();
        form().playlistState().zeilen.anhaengen(c.path, QStringLiteral("song"));
        form().playlistState().zeilen.laut_anhaengen(QStringLiteral("30"));
        form().songLB->setCurrentRow(form().songLB->count() - 1);
        form().playsong();
        const auto warnings = log.warningsWith(c.path.toStdString());
        ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
        EXPECT_NE(warnings[0].find(c.logged), std::string::npos) << warnings[0];
        EXPECT_EQ(form().SongL->toolTip(), c.shown);
        EXPECT_TRUE(trayTip().endsWith(u'\n' + c.shown)) << trayTip().toStdString();
    }
    // A song that plays clears the cause.
    form().playlistState().zeilen.anhaengen(fixturePath(QStringLiteral("tone.mp3")), QStringLiteral("tone"));
    form().playlistState().zeilen.laut_anhaengen(QStringLiteral("30"));
    form().songLB->setCurrentRow(form().songLB->count() - 1);
    form().playsong();
    EXPECT_EQ(form().SongL->toolTip(), QString());
    EXPECT_EQ(trayTip(), QStringLiteral("tone [00:03]"));
}

TEST_F(Failures, UserInfoOfAnAddressNeverReachesTheLog)
{
    QLoggingCategory::setFilterRules(QStringLiteral("mp3.*.debug=true"));
    installLog();  // the engine's debug lines too
    const QString url = QStringLiteral("http://listener:secret@127.0.0.1:%1/missing").arg(server.port());
    ASSERT_TRUE(connect(QStringLiteral("private"), url));
    form().radioTTimer();
    form().radioTTimer();
    ASSERT_TRUE(waitUntil([&] { return reconnected(); }, 20000));
    QLoggingCategory::setFilterRules(QString());
    installLog();

    const auto lines = log.lines();
    bool named = false;
    for (const auto& line : lines) {
        EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("listener"), std::string::npos) << line.text;
        named = named || line.text.find("http://127.0.0.1:" + std::to_string(server.port()) + "/missing") != std::string::npos;
    }
    EXPECT_TRUE(named) << "the address is logged without its user info";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const auto& l) { return l.category == "mp3.engine" && l.type == QtDebugMsg; }))
        << "the engine's debug lines were on";
}
