/*
 * Feeds one mount of a running Icecast server for as long as the object is started. start() picks
 * one of two paths by the format: an ffmpeg child, or a thread that sends the file's own bytes
 * over a socket. Both end in waitListed(), which polls the server's status page through curl until
 * the mount appears. stop() ends whichever path runs, and the destructor calls it. A call that
 * fails leaves its reason in error_.
 */
#include "icecast_source.h"

#include "child_process.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

std::string uniqueMount(const std::string& extension)
{
    // The process id keeps test programs running side by side apart, the counter the sources
    // within one: process 4711 gets "/test-4711-1.mp3", then "/test-4711-2.mp3".
    static std::atomic<int> counter{0};
    return "/test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + extension;
}

std::string base64(const std::string& text)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes become four digits of six bits each, and '=' stands for each missing byte. "Ma"
    // gives n = 0x4D6100, so the digits 19, 22 and 4 and one '=': "TWE=".
    for (std::size_t i = 0; i < text.size(); i += 3) {
        unsigned n = unsigned(static_cast<unsigned char>(text[i])) << 16;
        if (i + 1 < text.size())
            n |= unsigned(static_cast<unsigned char>(text[i + 1])) << 8;
        if (i + 2 < text.size())
            n |= static_cast<unsigned char>(text[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < text.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < text.size() ? digits[n & 63] : '=';
    }
    return out;
}

bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a connection closed by the server into a failed send, where SIGPIPE
        // would end the whole test program. send may take fewer bytes than offered, hence the
        // loop.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// True also means that the child has been reaped, so the caller must forget the pid: it must not
// be waited for or signalled again.
bool childExited(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

std::string urlEncode(const std::string& text)
{
    std::string out;
    // Taken as unsigned char because isalnum must not get a negative value. Each byte of a UTF-8
    // character is encoded by itself; a space becomes "%20".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// The unique name reads format_.extension, which works because the class declares format_ before
// mount_ and members are initialised in that order.
IcecastSource::IcecastSource(std::string file, std::string mount, SourceFormat format)
    : file_(std::move(file)), format_(std::move(format)), mount_(mount.empty() ? uniqueMount(format_.extension) : std::move(mount))
{
    if (mount_.front() != '/')
        mount_.insert(0, "/");
}

IcecastSource::~IcecastSource() { stop(); }

bool IcecastSource::available()
{
    return !port().empty() && !envOr("MP3_TEST_ICECAST_SOURCE_PASSWORD").empty() &&
           !envOr("MP3_TEST_ICECAST_ADMIN_PASSWORD").empty();
}

std::string IcecastSource::port() { return envOr("MP3_TEST_ICECAST_PORT"); }
std::string IcecastSource::baseUrl() { return "http://127.0.0.1:" + port(); }
std::string IcecastSource::url() const { return baseUrl() + mount_; }

bool IcecastSource::listed() const
{
    int code = -1;
    std::string status = runProcess({"curl", "-s", "--max-time", "3", baseUrl() + "/status-json.xsl"}, &code);
    // The closing quote makes the match whole: without it "/test-7-1" would also be found in
    // "/test-7-10".
    return code == 0 && status.find(url() + "\"") != std::string::npos;
}

bool IcecastSource::start(int timeoutMs)
{
    if (running())
        return true;
    if (!available()) {
        error_ = "the Icecast test service is not set up (MP3_TEST_ICECAST_* variables missing)";
        return false;
    }
    if (format_.codec.empty())
        return startRaw() && waitListed(timeoutMs);
    std::string target = "icecast://source:" + envOr("MP3_TEST_ICECAST_SOURCE_PASSWORD") + "@127.0.0.1:" + port() + mount_;
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "error", "-re"};
    // ffmpeg applies these options to the input that follows them, so they must stand before "-i".
    // Only an input without a named format is looped.
    if (format_.inputFormat.empty())
        argv.insert(argv.end(), {"-stream_loop", "-1"});
    else
        argv.insert(argv.end(), {"-f", format_.inputFormat});
    argv.insert(argv.end(), {"-i", file_});
    argv.insert(argv.end(), format_.codec.begin(), format_.codec.end());
    argv.insert(argv.end(), {"-content_type", format_.contentType, "-f", format_.muxer, target});
    pid_ = spawnProcess(argv);
    if (pid_ <= 0) {
        pid_ = -1;
        error_ = "ffmpeg could not be started";
        return false;
    }
    return waitListed(timeoutMs);
}

bool IcecastSource::waitListed(int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Ends the wait early when ffmpeg has given up. A raw source has no pid, so it is only
        // waited for until the deadline.
        if (pid_ > 0 && childExited(pid_)) {
            pid_ = -1;
            error_ = "ffmpeg ended before the mount " + mount_ + " appeared";
            return false;
        }
        if (listed())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Nothing is left running after a timeout, so running() is false again and start() can be
    // tried anew.
    stop();
    error_ = "the mount " + mount_ + " did not appear within " + std::to_string(timeoutMs) + " ms";
    return false;
}

void IcecastSource::stop()
{
    if (pid_ > 0)
        stopProcess(pid_);
    pid_ = -1;
    // The flag must be set before the join, since the sender loops over its file until it sees the
    // flag or a send fails. It is cleared only after the join, or the next sender would stop at
    // once.
    stopSending_ = true;
    if (sender_.joinable())
        sender_.join();
    stopSending_ = false;
}

bool IcecastSource::startRaw()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(std::stoi(port())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        error_ = "cannot connect to Icecast";
        return false;
    }
    // The blank line ends the request's head; the sound follows on the same connection.
    const std::string head = "PUT " + mount_ + " HTTP/1.0\r\nAuthorization: Basic " +
                             base64("source:" + envOr("MP3_TEST_ICECAST_SOURCE_PASSWORD")) +
                             "\r\nContent-Type: " + format_.contentType + "\r\nIce-Public: 0\r\n\r\n";
    if (!sendAll(fd, head.data(), head.size())) {
        ::close(fd);
        error_ = "Icecast refused the source";
        return false;
    }
    // From here the thread owns the socket and closes it when it ends.
    sender_ = std::thread([this, fd] { sendRaw(fd); });
    return true;
}

void IcecastSource::sendRaw(int fd)
{
    std::ifstream in(file_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t chunk = 4096;
    const auto started = std::chrono::steady_clock::now();
    double sent = 0;
    std::size_t at = 0;
    // An empty file skips the loop, which would otherwise take a remainder by zero.
    while (!bytes.empty() && !stopSending_) {
        const std::size_t n = std::min(chunk, bytes.size() - at);
        if (!sendAll(fd, bytes.data() + at, n))
            break;
        // With 10000 bytes the pieces are 4096, 4096 and 1808, then at is 0 again.
        at = (at + n) % bytes.size();  // looped
        sent += double(n);
        // Keeps to the pace: the bytes sent never run ahead of the time passed.
        const auto due = started + std::chrono::duration<double>(sent / format_.bytesPerSecond);
        // Due times count from the start, so a late wake-up is caught up and does not add up. At
        // 16000 bytes per second the first 4096 are due after 0.256 s. The short sleeps let stop()
        // through quickly.
        while (!stopSending_ && std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
}

bool IcecastSource::setTitle(const std::string& title)
{
    std::string query = baseUrl() + "/admin/metadata?mount=" + urlEncode(mount_) + "&mode=updinfo&song=" + urlEncode(title);
    int code = -1;
    std::string answer = runProcess({"curl", "-s", "--max-time", "3", "-u", "admin:" + envOr("MP3_TEST_ICECAST_ADMIN_PASSWORD"), query}, &code);
    // curl also exits with 0 when the server answers with an HTTP error, so the answer's text
    // decides.
    if (code != 0 || answer.find("<return>1</return>") == std::string::npos) {
        error_ = "metadata update failed: " + answer;
        return false;
    }
    return true;
}

}  // namespace testsupport
