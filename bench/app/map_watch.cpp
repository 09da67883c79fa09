// Starts a program and reports, from outside it, how long it took until its first top-level window was
// mapped on the X server: map_watch [--quiet MS] <program> [arguments...]. Prints the milliseconds on
// stdout, then ends the program. The clock starts just before the program is started and stops at the
// MapNotify the server sends, so it holds everything the user waits for: loading, linking, building the
// window.
// With --quiet it goes on watching the mapped window until it has drawn nothing for MS milliseconds while
// answering input (a program that reads without answering is busy, not quiet) and prints, on one line: the milliseconds
// to the window mapped, to its last drawing before that quiet spell, how many times it drew (damage reports, each taken
// as it comes), its peak memory in KiB (VmHWM) and the longest answer to a window-manager ping (_NET_WM_PING, sent
// again once the last one is answered, every 5 ms at most) in milliseconds: the longest the program's event loop left
// input waiting.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr double giveUpMs = 120000;
constexpr double pingEveryMs = 5;
constexpr double answeredWithinMs = 100;

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The most resident memory the process ever had, in KiB; -1 when it cannot be read.
long peakKib(pid_t process)
{
    const std::string path = "/proc/" + std::to_string(process) + "/status";
    FILE* status = std::fopen(path.c_str(), "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kib = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(status);
    return kib;
}

void endChild(pid_t child)
{
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
}

// What the watch saw after the window was mapped.
struct Quiet {
    double lastDrawn = 0;
    // When the program last answered after keeping input waiting longer than answeredWithinMs: a program
    // busy without drawing (a read on the event loop's thread) has not settled until then.
    double lastBusy = 0;
    double settled() const { return std::max(lastDrawn, lastBusy); }
    int drawings = 0;
    double longestPing = 0;
};

// Watches `window` until it has drawn nothing for `quietMs`; false when the program ended or never
// went quiet.
bool watchUntilQuiet(Display* display, Window window, pid_t child, double mapped, double quietMs, Quiet& quiet)
{
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "map_watch: the X server has no DAMAGE extension\n");
        return false;
    }
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const Window root = DefaultRootWindow(display);
    XSync(display, False);

    quiet.lastDrawn = mapped;
    long sequence = 0;
    double pingSent = -1;
    const auto sendPing = [&] {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping);
        event.xclient.data.l[1] = ++sequence;
        event.xclient.data.l[2] = long(window);
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        pingSent = nowMs();
    };
    sendPing();
    // The next ping waits for the answer to the last one, and goes at most every few milliseconds, so the
    // pings themselves keep the program only a little busier.
    double nextPing = -1;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    double lastAnswer = -1;
    // Quiet: nothing drawn for a while, and the program answers input, so it is not busy without drawing.
    const auto isQuiet = [&] {
        const double now = nowMs();
        return now - quiet.settled() >= quietMs && lastAnswer > quiet.lastDrawn && now - lastAnswer < answeredWithinMs;
    };
    while (!isQuiet()) {
        if (nextPing >= 0 && nowMs() >= nextPing) {
            nextPing = -1;
            sendPing();
        }
        if (nowMs() - mapped > giveUpMs) {
            std::fprintf(stderr, "map_watch: the window never went quiet\n");
            return false;
        }
        if (XPending(display) == 0) {
            poll(&connection, 1, 2);
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::fprintf(stderr, "map_watch: the program ended while being watched\n");
                return false;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        const double now = nowMs();
        if (event.type == damageEvent + XDamageNotify) {
            XDamageSubtract(display, damage, None, None);
            quiet.lastDrawn = now;
            ++quiet.drawings;
        } else if (event.type == ClientMessage && event.xclient.window == root &&
                   Atom(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == sequence) {
            quiet.longestPing = std::max(quiet.longestPing, now - pingSent);
            if (now - pingSent >= answeredWithinMs)
                quiet.lastBusy = now;
            lastAnswer = now;
            nextPing = pingSent + pingEveryMs;
        }
    }
    // A ping still unanswered when the window went quiet counts with the time it has waited.
    if (nextPing < 0)
        quiet.longestPing = std::max(quiet.longestPing, nowMs() - pingSent);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    double quietMs = -1;
    if (argc > 2 && std::strcmp(argv[1], "--quiet") == 0) {
        quietMs = std::strtod(argv[2], nullptr);
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: map_watch [--quiet MS] <program> [arguments...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "map_watch: no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    // Substructure: the program's window mapped; structure: the answers to pings, which a program sends to
    // the root window for whoever selected either of them (or the window manager's redirection).
    XSelectInput(display, root, SubstructureNotifyMask | StructureNotifyMask);
    XSync(display, False);

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    double mapped = -1;
    Window window = None;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (mapped < 0) {
        // Wait for the server, but notice a program that ended without ever showing a window.
        if (XPending(display) == 0) {
            poll(&connection, 1, 5);
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::fprintf(stderr, "map_watch: %s ended without a window\n", argv[first]);
                return 1;
            }
            if (nowMs() - start > giveUpMs) {
                std::fprintf(stderr, "map_watch: %s showed no window within %.0f s\n", argv[first], giveUpMs / 1000);
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return 1;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
            mapped = nowMs();
            window = event.xmap.window;
        }
    }
    if (quietMs < 0) {
        std::printf("%.2f\n", mapped - start);
        std::fflush(stdout);
        endChild(child);
        XCloseDisplay(display);
        return 0;
    }
    Quiet quiet;
    if (!watchUntilQuiet(display, window, child, mapped, quietMs, quiet)) {
        endChild(child);
        return 1;
    }
    std::printf("%.2f %.2f %d %ld %.2f\n", mapped - start, quiet.settled() - start, quiet.drawings, peakKib(child),
                quiet.longestPing);
    std::fflush(stdout);
    endChild(child);
    XCloseDisplay(display);
    return 0;
}
