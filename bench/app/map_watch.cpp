// Starts a program and reports, from outside it, how long it took until its first top-level window was
// mapped on the X server: map_watch <program> [arguments...]. Prints the milliseconds on stdout, then
// ends the program. The clock starts just before the program is started and stops at the MapNotify the
// server sends, so it holds everything the user waits for: loading, linking, building the window.
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

constexpr double giveUpMs = 60000;

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: map_watch <program> [arguments...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "map_watch: no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double mapped = -1;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (mapped < 0) {
        // Wait for the server, but notice a program that ended without ever showing a window.
        if (XPending(display) == 0) {
            poll(&connection, 1, 5);
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::fprintf(stderr, "map_watch: %s ended without a window\n", argv[1]);
                return 1;
            }
            if (nowMs() - start > giveUpMs) {
                std::fprintf(stderr, "map_watch: %s showed no window within %.0f s\n", argv[1], giveUpMs / 1000);
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return 1;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect)
            mapped = nowMs();
    }
    std::printf("%.2f\n", mapped - start);
    std::fflush(stdout);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    return 0;
}
