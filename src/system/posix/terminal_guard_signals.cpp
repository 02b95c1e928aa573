// The terminal guard's signals and its hand-overs of the terminal: saved modes, reset sequences and
// async-signal-safe handlers that use only them.
//
// How the game ends on a signal: every signal whose default action ends the process (Ctrl-C, Ctrl-\,
// SIGTERM, SIGHUP, SIGPIPE, the timers, the user signals, the resource limits, the real-time
// signals) gives the terminal back and then ends the game by the same signal with its default
// action, so whoever started it sees a death by that signal (a shell reports 128 + the signal
// number). The crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) give the
// terminal back and are raised again under the disposition that was in force before the game,
// normally the default one (a core dump where enabled). A signal that was ignored when the game
// started stays ignored. The handlers are in place before curses first touches the terminal and stay
// after it has given the terminal back; the hand-overs themselves run with the signals held back.
// Whatever ends the game calls the hook of guardBeforeEnd first: the record file's save.
//
// Ctrl-Z: the game plays with the terminal's suspend key off and reads it as a byte; the terminal is
// then given back and only after that is the whole job stopped, so the shell never reports the stop
// (and draws its prompt) before the game has finished writing. A SIGTSTP sent from elsewhere does the
// same for the game alone. While stopped, every ending signal keeps its handler and is let through,
// so that `kill %1` ends a stopped game at once, its recording saved. Continued, the game takes the
// terminal again only in the foreground (continued in the background it stops again, as a reader of
// the terminal would), then asks for a full repaint and has curses look at the terminal's size again.
//
// Writes from a handler go through a descriptor of the terminal of the guard's own that never blocks,
// and give up after a moment: a terminal whose output nobody reads (a stalled connection) does not
// keep the game from ending.
#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "system/posix/terminal_guard.h"
#include "system/posix/terminal_guard_private.h"

namespace terminal_guard {

volatile sig_atomic_t terminalState = Unguarded;
volatile sig_atomic_t repaintWanted = 0;

void unblock(int sig)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// While one handler gives the terminal back or takes it, no other of the guard's runs.
void setDisposition(int sig, void (*handler)(int), int flags)
{
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_handler = handler;
    act.sa_mask = guard.held;
    sigdelset(&act.sa_mask, SIGCONT);  // a return from a stop is counted even inside a handler
    act.sa_flags = flags;
    sigaction(sig, &act, nullptr);
}

void onEndSignal(int sig)
{
    if (guard.beforeEnd) guard.beforeEnd(true);
    guardRestoreNow();
    terminalState = Unguarded;
    setDisposition(sig, SIG_DFL, 0);
    unblock(sig);
    raise(sig);
    _exit(128 + sig);  // only if the signal did not end the game after all
}

}  // namespace terminal_guard

using namespace terminal_guard;

namespace {

// How long a write from a handler waits for a terminal that takes nothing.
constexpr int WriteGiveUpMs = 250;

volatile sig_atomic_t continues = 0;  // onContinue: how many times the game was continued

// Writes to the terminal without ever blocking: what the terminal will not take within a moment is
// dropped. Through the guard's own descriptor; without one, standard output is made non-blocking
// for the write and put back.
void writeBounded(const char* p, size_t n)
{
    int fd = guard.haveOut ? guard.out : -1;
    int flagsBefore = -1;
    if (fd < 0) {
        fd = STDOUT_FILENO;
        flagsBefore = fcntl(fd, F_GETFL);
        if (flagsBefore >= 0) fcntl(fd, F_SETFL, flagsBefore | O_NONBLOCK);
    }
    const int64_t giveUp = monotonicMs() + WriteGiveUpMs;
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int64_t left = giveUp - monotonicMs();
            pollfd room{fd, POLLOUT, 0};
            if (left > 0 && poll(&room, 1, static_cast<int>(left)) > 0 && (room.revents & POLLOUT)) continue;
        }
        break;  // the terminal is gone or takes nothing: nothing more to do
    }
    if (flagsBefore >= 0) fcntl(fd, F_SETFL, flagsBefore);
}

void setModes(const termios& modes)
{
    while (tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0 && errno == EINTR) {}
}

// The watch's signal is the watch's own while the keyboard is watched.
bool watchOwns(int sig) { return watch.watched && sig == InputSignal; }

bool inForeground()
{
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground < 0 || foreground == getpgrp();  // no job control: always in the foreground
}

void onCrashSignal(int sig)
{
    if (guard.beforeEnd) guard.beforeEnd(false);
    guardRestoreNow();
    terminalState = Unguarded;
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

void onSuspend(int sig);

// Set once: no other part of the game sets a handler for these (the record file's save is called
// from onEndSignal), so nothing is ever put back over another.
void installEndHandlers()
{
    for (int i = 0; i < guard.endSignalCount; ++i)
        if (!watchOwns(guard.endSignals[i])) setDisposition(guard.endSignals[i], onEndSignal, 0);
    if (!guard.suspendIgnoredAtStart) setDisposition(SIGTSTP, onSuspend, SA_RESTART);
}

// The stop itself, from the suspend key (the whole process group) or a SIGTSTP (the game alone).
// Async-signal-safe.
void suspend(bool wholeGroup)
{
    const int savedErrno = errno;
    const bool wasHeld = terminalState == Held;
    guardRestoreNow();
    // While stopped, an ending signal keeps its handler and gets through: sent to the stopped game,
    // it ends it the moment the game is continued (a shell's kill continues a stopped job after
    // SIGTERM and SIGHUP), before anything else happens, with the recording saved and the terminal
    // given back already. The stop itself is the default one.
    setDisposition(SIGTSTP, SIG_DFL, 0);
    sigset_t entry;
    sigprocmask(SIG_UNBLOCK, &guard.held, &entry);
    // Continued in the background, the game stops again, as a reader of the terminal would, until
    // it is in the foreground. A stop the system does not carry out (a process group that no shell
    // controls) leaves the game going at once.
    const int stopAgain = wasIgnored(SIGTTIN) ? SIGSTOP : SIGTTIN;
    for (bool first = true;; first = false) {
        const int before = continues;
        if (!first) raise(stopAgain);
        else if (wholeGroup) kill(0, SIGTSTP);
        else raise(SIGTSTP);
        if (continues == before || inForeground()) break;
    }
    sigprocmask(SIG_SETMASK, &entry, nullptr);
    setDisposition(SIGTSTP, onSuspend, SA_RESTART);
    if (wasHeld && inForeground()) {
        if (guard.haveGameModes) setModes(guard.gameModes);
        writeBounded(guard.resume, guard.resumeLength);
        writeBounded(guard.titleTake, guard.titleTakeLength);
        terminalState = Held;
        repaintWanted = 1;
        // The terminal may have been resized while the game was stopped, when no resize reached it:
        // curses looks at the size again, and a change is a resize.
        raise(SIGWINCH);
    }
    keyboardNotice = 1;
    errno = savedErrno;
}

void onSuspend(int) { suspend(false); }

void onContinue(int)
{
    continues = continues + 1;
    repaintWanted = 1;
    keyboardNotice = 1;
}

void restoreAtExit()
{
    if (terminalState == Held) guardRestoreNow();
}

}  // namespace

void guardCatchSignals()
{
    sigemptyset(&guard.held);
    for (int i = 0; i < guard.endSignalCount; ++i) sigaddset(&guard.held, guard.endSignals[i]);
    sigaddset(&guard.held, SIGTSTP);
    sigaddset(&guard.held, SIGCONT);
    if (guard.handlersInstalled) return;
    guard.handlersInstalled = true;
    installEndHandlers();
    for (int i = 0; i < CrashSignalCount; ++i) {
        struct sigaction act;
        std::memset(&act, 0, sizeof act);
        act.sa_handler = onCrashSignal;
        sigemptyset(&act.sa_mask);
        sigaction(crashSignals[i], &act, &guard.crashBefore[i]);
    }
    setDisposition(SIGCONT, onContinue, SA_RESTART);
    std::atexit(restoreAtExit);
}

void guardHoldSignals() { sigprocmask(SIG_BLOCK, &guard.held, &guard.beforeHold); }

void guardReleaseSignals() { sigprocmask(SIG_SETMASK, &guard.beforeHold, nullptr); }

void guardArm()
{
    if (!guard.handlersInstalled) guardCatchSignals();
    terminalState = Held;
}

void guardDisarm()
{
    terminalState = Unguarded;
    stopWatchingKeyboard();
    if (guard.haveShellModes) setModes(guard.shellModes);
}

void guardRestoreNow()
{
    if (terminalState != Held) return;
    terminalState = GivenBack;
    // A game in the background must not be stopped for touching the terminal on its way out.
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    writeBounded(guard.leave, guard.leaveLength);
    writeBounded(guard.titleGive, guard.titleGiveLength);
    if (guard.haveShellModes) setModes(guard.shellModes);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void guardSuspendFromKey()
{
    if (guard.suspendKey < 0) return;
    sigset_t before;
    sigprocmask(SIG_BLOCK, &guard.held, &before);
    suspend(true);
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
    guardHoldSignals();
    if (guard.beforeEnd) guard.beforeEnd(true);
    guardRestoreNow();
    terminalState = Unguarded;
    setDisposition(SIGHUP, SIG_DFL, 0);
    unblock(SIGHUP);
    raise(SIGHUP);
    _exit(128 + SIGHUP);
}

void guardBeforeEnd(void (*hook)(bool ending)) { guard.beforeEnd = hook; }

void guardSetTitleSequences(const char* take, size_t takeLength, const char* give, size_t giveLength)
{
    // Never half changed under a handler that writes them.
    sigset_t before;
    sigprocmask(SIG_BLOCK, &guard.held, &before);
    guard.titleTakeLength = take && takeLength <= sizeof guard.titleTake ? takeLength : 0;
    if (guard.titleTakeLength) std::memcpy(guard.titleTake, take, guard.titleTakeLength);
    guard.titleGiveLength = give && giveLength <= sizeof guard.titleGive ? giveLength : 0;
    if (guard.titleGiveLength) std::memcpy(guard.titleGive, give, guard.titleGiveLength);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}
