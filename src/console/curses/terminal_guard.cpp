// The terminal guard: saved modes, reset sequences and async-signal-safe handlers that use only them.
//
// How the game ends on a signal: Ctrl-C (SIGINT), Ctrl-\ (SIGQUIT), SIGTERM and SIGHUP give the
// terminal back and then end the game by the same signal with its default action, so whoever started
// it sees a death by that signal (a shell reports 128 + the signal number). The crash signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) give the terminal back and are raised again under the
// disposition that was in force before the game, normally the default one (a core dump where enabled).
// A signal that was ignored when the game started stays ignored. Ctrl-Z (SIGTSTP) gives the terminal
// back, stops, and on coming back takes it again and asks for a full repaint.
//
// The keyboard watch: the terminal signals every arrival of input through the guard's own descriptor
// of it (O_ASYNC, with SIGURG in place of SIGIO), and the handler leaves a notice; so does every resize
// (passed on to curses's handler) and every return from a stop. No notice, no input: the frame's key
// read is then known to find nothing and is not made.
#include "console/curses/terminal_guard.h"

#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

const int endSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
const int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int EndSignalCount = sizeof endSignals / sizeof endSignals[0];
constexpr int CrashSignalCount = sizeof crashSignals / sizeof crashSignals[0];

struct Guard {
    termios shellModes;
    termios gameModes;
    bool haveShellModes;
    bool haveGameModes;
    bool ignoredAtStart[EndSignalCount];
    bool suspendIgnoredAtStart;
    bool handlersInstalled;
    struct sigaction crashBefore[CrashSignalCount];
    char leave[512];
    size_t leaveLength;
    char resume[256];
    size_t resumeLength;
};

Guard guard;
volatile sig_atomic_t armed = 0;
volatile sig_atomic_t repaintWanted = 0;

// SIGURG: ignored by default, so that a process that shares the game's process group and does not
// expect it (a shell script that started the game) is not harmed, should one reach it.
constexpr int InputSignal = SIGURG;
// A plain sleep costs less than a wait on the terminal, and a hang-up, once it has happened, shows at
// the next wait: one sleep in so many is a wait.
constexpr int SleepsPerHangUpLook = 16;

struct KeyboardWatch {
    bool watched;
    int fd;                         // the guard's own descriptor of the terminal
    struct sigaction resizeBefore;  // curses's resize handler
    int sleepsToLook;
};

KeyboardWatch watch{false, -1, {}, 0};
volatile sig_atomic_t keyboardNotice = 1;

void writeAll(const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // the terminal is gone; nothing more to do
        }
    }
}

void setModes(const termios& modes)
{
    while (tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0 && errno == EINTR) {}
}

bool wasIgnored(int sig)
{
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) != 0) return false;
    return !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
}

void unblock(int sig)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void setDisposition(int sig, void (*handler)(int), int flags)
{
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    for (int s : endSignals) sigaddset(&act.sa_mask, s);
    sigaddset(&act.sa_mask, SIGTSTP);
    act.sa_flags = flags;
    sigaction(sig, &act, nullptr);
}

void onEndSignal(int sig)
{
    guardRestoreNow();
    armed = 0;
    setDisposition(sig, SIG_DFL, 0);
    unblock(sig);
    raise(sig);
    _exit(128 + sig);  // only if the signal did not end the game after all
}

void onCrashSignal(int sig)
{
    guardRestoreNow();
    armed = 0;
    for (int i = 0; i < CrashSignalCount; ++i) {
        if (crashSignals[i] != sig) continue;
        struct sigaction before = guard.crashBefore[i];
        if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) before.sa_handler = SIG_DFL;
        sigaction(sig, &before, nullptr);
    }
    unblock(sig);
    raise(sig);
    // A fault returns to the faulting instruction, which meets the restored disposition.
}

void onSuspend(int sig)
{
    const int savedErrno = errno;
    const bool wasArmed = armed;
    guardRestoreNow();
    setDisposition(sig, SIG_DFL, 0);
    unblock(sig);
    raise(sig);  // stops here until continued
    setDisposition(sig, onSuspend, SA_RESTART);
    if (wasArmed) {
        if (guard.haveGameModes) setModes(guard.gameModes);
        writeAll(guard.resume, guard.resumeLength);
        repaintWanted = 1;
    }
    keyboardNotice = 1;
    errno = savedErrno;
}

void onContinue(int)
{
    repaintWanted = 1;
    keyboardNotice = 1;
}

void onInput(int, siginfo_t* info, void*)
{
    // The terminal also signals room to write again after a full buffer; that is no input.
    if (info->si_code != POLL_OUT) keyboardNotice = 1;
}

void onResize(int sig, siginfo_t* info, void* context)
{
    keyboardNotice = 1;  // the next read hands curses's resize on
    const struct sigaction& before = watch.resizeBefore;
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) before.sa_sigaction(sig, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
    }
}

void stopWatchingKeyboard()
{
    if (!watch.watched) return;
    watch.watched = false;
    sigaction(SIGWINCH, &watch.resizeBefore, nullptr);
    close(watch.fd);
    watch.fd = -1;
}

void restoreAtExit()
{
    if (armed) guardRestoreNow();
}

bool isPaddingStart(const char* s) { return s[0] == '$' && s[1] == '<' && std::strchr(s + 2, '>'); }

}  // namespace

void guardNoteShellState()
{
    guard.haveShellModes = tcgetattr(STDIN_FILENO, &guard.shellModes) == 0;
    for (int i = 0; i < EndSignalCount; ++i) guard.ignoredAtStart[i] = wasIgnored(endSignals[i]);
    guard.suspendIgnoredAtStart = wasIgnored(SIGTSTP);
}

void guardCatchSuspend()
{
    if (!guard.suspendIgnoredAtStart) setDisposition(SIGTSTP, onSuspend, SA_RESTART);
}

void guardNoteGameModes() { guard.haveGameModes = tcgetattr(STDIN_FILENO, &guard.gameModes) == 0; }

size_t appendCapability(char* buf, size_t length, size_t size, const char* capability)
{
    if (!capability || capability == reinterpret_cast<const char*>(-1)) return length;
    char piece[256];
    size_t n = 0;
    for (const char* s = capability; *s;) {
        if (isPaddingStart(s)) {
            s = std::strchr(s, '>') + 1;
            continue;
        }
        if (n + 1 >= sizeof piece) return length;
        piece[n++] = *s++;
    }
    if (length + n > size) return length;
    std::memcpy(buf + length, piece, n);
    return length + n;
}

void guardSetSequences(const char* leave, size_t leaveLength, const char* resume, size_t resumeLength)
{
    guard.leaveLength = leaveLength < sizeof guard.leave ? leaveLength : sizeof guard.leave;
    std::memcpy(guard.leave, leave, guard.leaveLength);
    guard.resumeLength = resumeLength < sizeof guard.resume ? resumeLength : sizeof guard.resume;
    std::memcpy(guard.resume, resume, guard.resumeLength);
}

void guardArm()
{
    armed = 1;
    if (guard.handlersInstalled) return;
    guard.handlersInstalled = true;
    for (int i = 0; i < EndSignalCount; ++i)
        if (!guard.ignoredAtStart[i]) setDisposition(endSignals[i], onEndSignal, 0);
    for (int i = 0; i < CrashSignalCount; ++i) {
        struct sigaction act;
        std::memset(&act, 0, sizeof act);
        act.sa_handler = onCrashSignal;
        sigemptyset(&act.sa_mask);
        sigaction(crashSignals[i], &act, &guard.crashBefore[i]);
    }
    guardCatchSuspend();
    setDisposition(SIGCONT, onContinue, SA_RESTART);
    std::atexit(restoreAtExit);
}

void guardDisarm()
{
    armed = 0;
    stopWatchingKeyboard();
    if (guard.haveShellModes) setModes(guard.shellModes);
}

void guardRestoreNow()
{
    if (!armed) return;
    // A game in the background must not be stopped for touching the terminal on its way out.
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    writeAll(guard.leave, guard.leaveLength);
    if (guard.haveShellModes) setModes(guard.shellModes);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool guardTakeRepaint()
{
    if (!repaintWanted) return false;
    repaintWanted = 0;
    return true;
}

void guardEndAsHangUp()
{
    guardRestoreNow();
    armed = 0;
    setDisposition(SIGHUP, SIG_DFL, 0);
    unblock(SIGHUP);
    raise(SIGHUP);
    _exit(128 + SIGHUP);
}

bool guardWatchKeyboard()
{
    if (watch.watched) return true;
    const char* name = ttyname(STDIN_FILENO);
    if (!name) return false;
    const int fd = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct sigaction input;
    std::memset(&input, 0, sizeof input);
    input.sa_sigaction = onInput;
    sigemptyset(&input.sa_mask);
    input.sa_flags = SA_SIGINFO | SA_RESTART;
    // The signal is chosen before the watch starts: a terminal sends its signals to its foreground
    // process group until it is told the game's own number.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || sigaction(InputSignal, &input, nullptr) != 0 || fcntl(fd, F_SETSIG, InputSignal) != 0 ||
        fcntl(fd, F_SETFL, flags | O_ASYNC) != 0 || fcntl(fd, F_SETOWN, getpid()) != 0) {
        close(fd);
        return false;
    }
    unblock(InputSignal);  // a mask inherited from whoever started the game would hold every notice back
    // The guard's resize handler takes curses's place with curses's own flags and mask.
    sigaction(SIGWINCH, nullptr, &watch.resizeBefore);
    struct sigaction resize = watch.resizeBefore;
    resize.sa_sigaction = onResize;
    resize.sa_flags = (watch.resizeBefore.sa_flags & SA_RESTART) | SA_SIGINFO;
    sigaction(SIGWINCH, &resize, nullptr);
    watch.watched = true;
    watch.fd = fd;
    watch.sleepsToLook = SleepsPerHangUpLook;
    keyboardNotice = 1;
    return true;
}

bool guardTakeKeyboardNotice()
{
    if (!watch.watched) return true;
    if (!keyboardNotice) return false;
    keyboardNotice = 0;  // before the read: a notice that comes from now on is kept for the next one
    return true;
}

void guardNoteKeyboard() { keyboardNotice = 1; }

void guardSleepUntil(const timespec& wake)
{
    if (!watch.watched || --watch.sleepsToLook > 0) {
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        return;
    }
    watch.sleepsToLook = SleepsPerHangUpLook;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t restNs =
        (static_cast<int64_t>(wake.tv_sec) - now.tv_sec) * 1000000000 + (wake.tv_nsec - now.tv_nsec);
    if (restNs <= 0) return;
    const timespec rest{static_cast<time_t>(restNs / 1000000000), static_cast<long>(restNs % 1000000000)};
    // No events asked for: only a hang-up or an error ends the wait early.
    pollfd p{STDIN_FILENO, 0, 0};
    if (ppoll(&p, 1, &rest, nullptr) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) guardEndAsHangUp();
}
