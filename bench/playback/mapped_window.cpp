// Times a program's start from outside: runs the command and prints, in milliseconds from
// the start, when its first top-level window was mapped on the X server and when the program
// ended. A program that has not ended SECONDS after its window was mapped is killed (its end
// is then printed as -1), so that programs without a hook can be timed too.
//   usage: bench_mapped_window SECONDS COMMAND [ARGUMENTS...]
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Map notifications of the root's children (top-level windows without a window manager).
xcb_connection_t* watchRoot()
{
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x))
        return nullptr;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t done = xcb_change_window_attributes_checked(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* error = xcb_request_check(x, done)) {
        std::free(error);
        return nullptr;
    }
    return x;
}

// True once a top-level window that is not an override-redirect one (a menu, a tool tip) is mapped.
bool readMapped(xcb_connection_t* x)
{
    bool mapped = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
            mapped = mapped || !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
        std::free(event);
    }
    return mapped;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS COMMAND [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const double graceMs = std::atof(argv[1]) * 1000;
    xcb_connection_t* x = watchRoot();
    if (!x) {
        std::fprintf(stderr, "no X server to watch\n");
        return 2;
    }
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    double mapped = -1, ended = -1;
    int status = 0;
    while (true) {
        if (mapped < 0 && readMapped(x))
            mapped = msSince(start);
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = msSince(start);
            if (mapped < 0 && readMapped(x))
                mapped = ended;  // mapped just before it ended
            break;
        }
        if (mapped >= 0 && msSince(start) - mapped > graceMs) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        pollfd watched{xcb_get_file_descriptor(x), POLLIN, 0};
        poll(&watched, 1, 1);  // the child's end is looked for at least every millisecond
    }
    std::printf("%.2f %.2f\n", mapped, ended);
    xcb_disconnect(x);
    return 0;
}
