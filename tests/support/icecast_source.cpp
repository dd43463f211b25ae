#include "icecast_source.h"

#include "child_process.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

std::string uniqueMount()
{
    static std::atomic<int> counter{0};
    return "/test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".mp3";
}

bool childExited(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

std::string urlEncode(const std::string& text)
{
    std::string out;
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

IcecastSource::IcecastSource(std::string mp3File, std::string mount)
    : file_(std::move(mp3File)), mount_(mount.empty() ? uniqueMount() : std::move(mount))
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
    std::string target = "icecast://source:" + envOr("MP3_TEST_ICECAST_SOURCE_PASSWORD") + "@127.0.0.1:" + port() + mount_;
    pid_ = spawnProcess({"ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i", file_,
                         "-c", "copy", "-content_type", "audio/mpeg", "-f", "mp3", target});
    if (pid_ <= 0) {
        pid_ = -1;
        error_ = "ffmpeg could not be started";
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (childExited(pid_)) {
            pid_ = -1;
            error_ = "ffmpeg ended before the mount " + mount_ + " appeared";
            return false;
        }
        if (listed())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    stop();
    error_ = "the mount " + mount_ + " did not appear within " + std::to_string(timeoutMs) + " ms";
    return false;
}

void IcecastSource::stop()
{
    if (pid_ > 0)
        stopProcess(pid_);
    pid_ = -1;
}

bool IcecastSource::setTitle(const std::string& title)
{
    std::string query = baseUrl() + "/admin/metadata?mount=" + urlEncode(mount_) + "&mode=updinfo&song=" + urlEncode(title);
    int code = -1;
    std::string answer = runProcess({"curl", "-s", "--max-time", "3", "-u", "admin:" + envOr("MP3_TEST_ICECAST_ADMIN_PASSWORD"), query}, &code);
    if (code != 0 || answer.find("<return>1</return>") == std::string::npos) {
        error_ = "metadata update failed: " + answer;
        return false;
    }
    return true;
}

}  // namespace testsupport
