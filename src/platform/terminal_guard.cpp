// The terminal guard: saved modes, reset sequences and async-signal-safe handlers that use only them.
//
// How the game ends on a signal: Ctrl-C (SIGINT), Ctrl-\ (SIGQUIT), SIGTERM and SIGHUP give the
// terminal back and then end the game by the same signal with its default action, so whoever started
// it sees a death by that signal (a shell reports 128 + the signal number). The crash signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) give the terminal back and are raised again under the
// disposition that was in force before the game, normally the default one (a core dump where enabled).
// A signal that was ignored when the game started stays ignored. Ctrl-Z (SIGTSTP) gives the terminal
// back, stops, and on coming back takes it again and asks for a full repaint.
#include "platform/terminal_guard.h"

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
    errno = savedErrno;
}

void onContinue(int) { repaintWanted = 1; }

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
