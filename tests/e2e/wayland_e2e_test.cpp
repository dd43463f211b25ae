// The real player on a Wayland desktop: a nested weston compositor inside the test X server,
// the player on Qt's wayland platform, the compositor's picture read from its X window.
#include "child_process.h"
#include "sink_capture.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>

using testsupport::SinkCapture;

namespace {
std::string fixture(const char* name) { return std::string(MP3_FIXTURE_DIR "/") + name; }

bool sounding(const SinkCapture& cap) { return !cap.snapshot().tail(0.3).isSilent(256); }

bool childExited(pid_t pid, int* code)
{
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid)
        return false;
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

// The rectangle of the picture that differs from the empty desktop in long runs: a window,
// not the pointer. Empty when nothing differs that much.
QRect changedArea(const QImage& empty, const QImage& now)
{
    if (empty.size() != now.size())
        return {};
    QList<int> perRow(now.height()), perColumn(now.width());
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (empty.pixel(x, y) != now.pixel(x, y)) {
                ++perRow[y];
                ++perColumn[x];
            }
    QRect area;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (perRow[y] > 200 && perColumn[x] > 100)
                area |= QRect(x, y, 1, 1);
    return area;
}

constexpr int kWindowWidth = 848, kWindowHeight = 228;
constexpr QRgb kBackground = 0xff103050;

class WaylandE2E : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testsupport::envOr("DISPLAY").empty()) << "needs the test X server (tests/services.sh)";
        runtime_ = home_.path() + QStringLiteral("/run");
        QDir().mkpath(runtime_);
        chmod(QFile::encodeName(runtime_).constData(), 0700);
        setenv("HOME", home_.path().toUtf8().constData(), 1);
        setenv("XDG_CONFIG_HOME", (home_.path() + "/cfg").toUtf8().constData(), 1);
        setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_).constData(), 1);
        setenv("WAYLAND_DISPLAY", "wl", 1);
        setenv("QT_QPA_PLATFORM", "wayland", 1);

        // A plain background and no panel, so that only the player changes the picture.
        const QString config = home_.path() + QStringLiteral("/weston.ini");
        QFile ini(config);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[shell]\npanel-position=none\nbackground-image=\nbackground-color=0xff103050\n");
        ini.close();
        weston_ = testsupport::spawnProcess({"weston", "--config=" + config.toStdString(), "--backend=x11-backend.so",
                                             "--socket=wl", "--width=1200", "--height=700", "--idle-time=0",
                                             "--log=" + westonLogPath().toStdString()});
        ASSERT_GT(weston_, 0) << "weston did not start";
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(runtime_ + QStringLiteral("/wl")) && !westonWindow().empty(); }, 20000))
            << "no compositor\n" << westonLog();
        // The shell paints the background a moment after the compositor's window shows.
        const std::string window = westonWindow();
        ASSERT_TRUE(waitUntil([&] {
            alignPointer(window);
            empty_ = picture();
            return !empty_.isNull() && empty_.pixel(5, 5) == kBackground;
        }, 20000)) << "the compositor's background was not painted (pixel (5, 5) is "
                   << (empty_.isNull() ? std::string("no picture") : QString::number(empty_.pixel(5, 5), 16).toStdString())
                   << ")\n" << westonLog();
    }

    void TearDown() override
    {
        if (player_ > 0)
            testsupport::stopProcess(player_);
        if (weston_ > 0)
            testsupport::stopProcess(weston_);
    }

    std::string westonWindow() const
    {
        const std::string out = testsupport::runProcess({"xdotool", "search", "--classname", "^weston"});
        return out.substr(0, out.find('\n'));
    }

    QImage picture() const
    {
        const QString file = home_.path() + QStringLiteral("/shot.png");
        QFile::remove(file);
        testsupport::runProcess({"import", "-window", westonWindow(), file.toStdString()});
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // Waits until the player's window stands still at a place of the picture.
    QRect playerWindow(const QRect& other = {})
    {
        QRect area, before;
        const bool still = waitUntil([&] {
            before = area;
            area = changedArea(empty_, picture());
            return area == before && area != other && std::abs(area.width() - kWindowWidth) <= 8
                && std::abs(area.height() - kWindowHeight) <= 8;
        }, 20000);
        return still ? area : QRect();
    }

    void pointer(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        testsupport::runProcess(argv);
    }

    // Weston draws its own pointer and moves it by the X pointer's steps. When it starts under
    // the X pointer, its pointer may stay apart from the X pointer (drawn on the top left corner,
    // where the background is probed, and off by that distance in every later move). Both edges
    // of the output stop it: going to both corners brings it to the X pointer, in the far one.
    void alignPointer(const std::string& window)
    {
        pointer({"mousemove", "--window", window, "--sync", "0", "0"});
        pointer({"mousemove", "--window", window, "--sync", "1199", "699"});
    }

    QString westonLogPath() const { return home_.path() + QStringLiteral("/weston.log"); }

    std::string westonLog() const
    {
        QFile log(westonLogPath());
        return log.open(QIODevice::ReadOnly) ? "weston's log:\n" + log.readAll().toStdString() : "no log of weston";
    }

    QString iniPath() const { return home_.path() + QStringLiteral("/cfg/mp3/mp3.ini"); }

    QTemporaryDir home_;
    QString runtime_;
    pid_t weston_ = -1;
    pid_t player_ = -1;
    QImage empty_;
};
}  // namespace

TEST_F(WaylandE2E, TheWindowShowsPlaysMovesByItsTitleLineAndEndsByX)
{
    // Lines 5 and 6 hold a place from an X11 session; the compositor places the window here.
    ASSERT_TRUE(QDir().mkpath(home_.path() + QStringLiteral("/cfg/mp3")));
    QFile settings(iniPath());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("\r\n\r\n80\r\n0\r\n321\r\n123\r\n-1\r\n0\r\n\r\n");
    settings.close();

    SinkCapture cap;
    ASSERT_TRUE(cap.start());
    player_ = testsupport::spawnProcess({MP3_PROGRAM, fixture("steps.mp3")});
    ASSERT_GT(player_, 0);
    const QRect shown = playerWindow();
    ASSERT_FALSE(shown.isEmpty()) << "the window does not show";
    EXPECT_TRUE(waitUntil([&] { return sounding(cap); }, 10000)) << "the song does not play";

    // Drag the title line by (150, 100) in small steps, as a hand does.
    const std::string w = westonWindow();
    const int x = shown.left() + 400, y = shown.top() + 12;
    pointer({"mousemove", "--window", w, "--sync", std::to_string(x), std::to_string(y)});
    pointer({"mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
        pointer({"mousemove", "--window", w, std::to_string(x + 15 * step), std::to_string(y + 10 * step)});
        runEventsFor(30);
    }
    pointer({"mouseup", "1"});
    const QRect moved = playerWindow(shown);
    EXPECT_NEAR(moved.left() - shown.left(), 150, 6) << "the window did not move with the drag";
    EXPECT_NEAR(moved.top() - shown.top(), 100, 6);

    // "X" sits at (835, 14) of the window.
    pointer({"mousemove", "--window", w, "--sync", std::to_string(moved.left() + 835), std::to_string(moved.top() + 14)});
    pointer({"click", "1"});
    int code = -1;
    ASSERT_TRUE(waitUntil([&] { return childExited(player_, &code); }, 10000)) << "the player did not end";
    player_ = -1;
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = settings.readAll().split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[4].trimmed(), "321");  // not a place that was never applied
    EXPECT_EQ(lines[5].trimmed(), "123");
}
