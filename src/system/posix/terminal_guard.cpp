// The terminal guard: saved modes, reset sequences and async-signal-safe handlers that use only them.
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
//
// Ctrl-Z: the game plays with the terminal's suspend key off and reads it as a byte; the terminal is
// then given back and only after that is the whole job stopped, so the shell never reports the stop
// (and draws its prompt) before the game has finished writing. A SIGTSTP sent from elsewhere does the
// same for the game alone. While stopped, every ending signal has its default action and is let
// through, so that `kill %1` ends a stopped game at once. Continued, the game takes the terminal again
// only in the foreground (continued in the background it stops again, as a reader of the terminal
// would), then asks for a full repaint and has curses look at the terminal's size again.
//
// Writes from a handler go through a descriptor of the terminal of the guard's own that never blocks,
// and give up after a moment: a terminal whose output nobody reads (a stalled connection) does not
// keep the game from ending.
//
// The keyboard watch: the terminal signals every arrival of input through the guard's own descriptor
// of it (O_ASYNC; on Linux with SIGURG in place of SIGIO), and the handler leaves a notice; so does
// every resize (passed on to curses's handler) and every return from a stop. No notice, no input: the
// frame's key read is then known to find nothing and is not made.
#include "system/posix/terminal_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

// The ways only some systems have, each with the plain POSIX way beside it; QUENDRAX_PORTABLE_POSIX
// takes the plain ways everywhere, so that they are tested where the others exist too.
#if defined(F_SETSIG) && !defined(QUENDRAX_PORTABLE_POSIX)
#define QUENDRAX_HAVE_SETSIG 1  // the input signal chosen, with its cause in si_code
#endif
#if defined(__linux__) && !defined(QUENDRAX_PORTABLE_POSIX)
#define QUENDRAX_HAVE_PPOLL 1  // a wait on the terminal to the nanosecond
#endif
#if defined(_POSIX_CLOCK_SELECTION) && _POSIX_CLOCK_SELECTION > 0 && !defined(QUENDRAX_PORTABLE_POSIX)
#define QUENDRAX_HAVE_CLOCK_NANOSLEEP 1  // a sleep to a moment of the monotonic clock
#endif

namespace {

// The signals whose default action ends the process, crashes apart, each on the systems where its
// default does (SIGIO and SIGPWR are ignored by default on others).
const int fixedEndSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
    SIGUSR1,   SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#if defined(__linux__)
    SIGIO,
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
#if defined(SIGPWR)
    SIGPWR,
#endif
#endif
#if defined(SIGEMT)
    SIGEMT,
#endif
#if defined(SIGLOST)
    SIGLOST,
#endif
};
constexpr int FixedEndSignalCount = sizeof fixedEndSignals / sizeof fixedEndSignals[0];
constexpr int MaxEndSignals = FixedEndSignalCount + 64;  // with the real-time signals
const int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int CrashSignalCount = sizeof crashSignals / sizeof crashSignals[0];

// How long a write from a handler waits for a terminal that takes nothing.
constexpr int WriteGiveUpMs = 250;

// Who holds the terminal. Written by guardArm, guardDisarm, guardRestoreNow and the suspend.
enum TerminalState : int {
    Unguarded,  // before guardArm and after guardDisarm: nothing to give back
    Held,       // the game's modes and screen are on the terminal
    GivenBack,  // the shell's modes are back (a stop, an end under way)
};

struct Guard {
    termios shellModes;  // guardNoteShellState
    termios gameModes;   // guardNoteGameModes
    bool haveShellModes;
    bool haveGameModes;
    int suspendKey;                 // guardNoteShellState: the shell's suspend key, -1 for none
    int endSignals[MaxEndSignals];  // guardNoteShellState: those the guard ends the game on
    int endSignalCount;
    bool suspendIgnoredAtStart;  // guardNoteShellState
    bool handlersInstalled;      // guardCatchSignals
    struct sigaction crashBefore[CrashSignalCount];
    bool haveOut;     // guardNoteShellState
    int out;          // guardNoteShellState: the terminal, opened never to block
    char leave[512];  // guardSetSequences
    size_t leaveLength;
    char resume[256];
    size_t resumeLength;
    sigset_t held;        // guardCatchSignals: what guardHoldSignals holds back
    sigset_t beforeHold;  // guardHoldSignals: the mask it found
};

Guard guard;
volatile sig_atomic_t terminalState = Unguarded;
volatile sig_atomic_t repaintWanted = 0;
volatile sig_atomic_t continues = 0;  // onContinue: how many times the game was continued

// SIGURG where the signal can be chosen: ignored by default, so that a process that shares the
// game's process group and does not expect it (a shell script that started the game) is not harmed,
// should one reach it. Elsewhere the system's own SIGIO.
#if defined(QUENDRAX_HAVE_SETSIG)
constexpr int InputSignal = SIGURG;
#else
constexpr int InputSignal = SIGIO;
#endif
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

// Where each arrival of input ends in the terminal's byte stream, counted from the watch's start, as
// onInput saw it: the bytes read so far and those still waiting then. Written by onInput, and by
// guardReadInput with the input signal held back.
struct ArrivalLog {
    struct Entry {
        unsigned long long end;
        long long ms;
    };
    static constexpr int Size = 64;
    Entry entries[Size];
    int count;
    unsigned long long bytesRead;  // guardReadInput: every byte read from the terminal since the start
};
ArrivalLog arrivalLog{};

int64_t monotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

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

// The watch's signal is the watch's own while the keyboard is watched.
bool watchOwns(int sig) { return watch.watched && sig == InputSignal; }

bool inForeground()
{
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground < 0 || foreground == getpgrp();  // no job control: always in the foreground
}

void onEndSignal(int sig)
{
    guardRestoreNow();
    terminalState = Unguarded;
    setDisposition(sig, SIG_DFL, 0);
    unblock(sig);
    raise(sig);
    _exit(128 + sig);  // only if the signal did not end the game after all
}

void onCrashSignal(int sig)
{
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
    // While stopped, an ending signal has its default action and gets through: sent to the stopped
    // game, it ends it the moment the game is continued (a shell's kill continues a stopped job after
    // SIGTERM and SIGHUP), before anything else happens, and the terminal is given back already.
    for (int i = 0; i < guard.endSignalCount; ++i)
        if (!watchOwns(guard.endSignals[i])) setDisposition(guard.endSignals[i], SIG_DFL, 0);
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
    installEndHandlers();
    if (wasHeld && inForeground()) {
        if (guard.haveGameModes) setModes(guard.gameModes);
        writeBounded(guard.resume, guard.resumeLength);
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

void onInput(int, siginfo_t* info, void*)
{
#if defined(QUENDRAX_HAVE_SETSIG)
    // The terminal also signals room to write again after a full buffer; that is no input.
    if (info->si_code == POLL_OUT) return;
#else
    (void)info;  // without a chosen signal, its cause is not told: every signal may be input
#endif
    keyboardNotice = 1;
    const int savedErrno = errno;
    int waiting = 0;
    if (ioctl(watch.fd, FIONREAD, &waiting) != 0) waiting = 0;
    const ArrivalLog::Entry entry{arrivalLog.bytesRead + static_cast<unsigned>(waiting), monotonicMs()};
    // One write may be told byte by byte, each time with all of it waiting: one arrival. A full log
    // runs the newest arrivals together: no boundary is made where none was.
    if (arrivalLog.count > 0 && arrivalLog.entries[arrivalLog.count - 1].end == entry.end) {
    } else if (arrivalLog.count < ArrivalLog::Size) arrivalLog.entries[arrivalLog.count++] = entry;
    else arrivalLog.entries[ArrivalLog::Size - 1] = entry;
    errno = savedErrno;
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
    // The input signal, when it is one that ends the game, ends it again as the others do.
    if (guard.handlersInstalled)
        for (int i = 0; i < guard.endSignalCount; ++i)
            if (guard.endSignals[i] == InputSignal) setDisposition(InputSignal, onEndSignal, 0);
}

void restoreAtExit()
{
    if (terminalState == Held) guardRestoreNow();
}

bool isPaddingStart(const char* s) { return s[0] == '$' && s[1] == '<' && std::strchr(s + 2, '>'); }

}  // namespace

void guardNoteShellState()
{
    guard.haveShellModes = tcgetattr(STDIN_FILENO, &guard.shellModes) == 0;
    guard.suspendIgnoredAtStart = wasIgnored(SIGTSTP);
    guard.suspendKey = -1;
#if defined(_POSIX_VDISABLE)
    if (guard.haveShellModes && !guard.suspendIgnoredAtStart && (guard.shellModes.c_lflag & ISIG) &&
        guard.shellModes.c_cc[VSUSP] != _POSIX_VDISABLE)
        guard.suspendKey = guard.shellModes.c_cc[VSUSP];
#endif
    guard.endSignalCount = 0;
    auto note = [](int sig) {
        if (guard.endSignalCount < MaxEndSignals && !wasIgnored(sig))
            guard.endSignals[guard.endSignalCount++] = sig;
    };
    for (int sig : fixedEndSignals) note(sig);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) note(sig);
#endif
    // A descriptor of its own, so that never blocking changes nothing for curses or the shell.
    if (!guard.haveOut) {
        const char* name = ttyname(STDOUT_FILENO);
        guard.out = name ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
        guard.haveOut = guard.out >= 0;
    }
}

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

void guardNoteGameModes() { guard.haveGameModes = tcgetattr(STDIN_FILENO, &guard.gameModes) == 0; }

int guardSuspendKey() { return guard.suspendKey; }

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
    guardRestoreNow();
    terminalState = Unguarded;
    setDisposition(SIGHUP, SIG_DFL, 0);
    unblock(SIGHUP);
    raise(SIGHUP);
    _exit(128 + SIGHUP);
}

int guardKeyboardSignal() { return InputSignal; }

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
    bool ok = flags >= 0 && sigaction(InputSignal, &input, nullptr) == 0;
#if defined(QUENDRAX_HAVE_SETSIG)
    ok = ok && fcntl(fd, F_SETSIG, InputSignal) == 0;
#endif
    // The owner first: input that comes before it is known signals no one. Reads of the guard's own
    // descriptor never wait.
    ok = ok && fcntl(fd, F_SETOWN, getpid()) == 0 && fcntl(fd, F_SETFL, flags | O_ASYNC | O_NONBLOCK) == 0;
    if (!ok) {
        close(fd);
        if (guard.handlersInstalled)
            for (int i = 0; i < guard.endSignalCount; ++i)
                if (guard.endSignals[i] == InputSignal) setDisposition(InputSignal, onEndSignal, 0);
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

long guardReadInput(unsigned char* bytes, size_t size, InputArrival* arrivals, int maxArrivals,
                    int& arrivalCount)
{
    arrivalCount = 0;
    if (size == 0 || maxArrivals <= 0) return 0;
    // Unwatched, standard input is read only when it holds something: its descriptor is the shell's
    // too, and is left blocking.
    const int fd = watch.watched ? watch.fd : STDIN_FILENO;
    if (!watch.watched) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return 0;
        if (!(p.revents & POLLIN)) return -1;
    }
    // The log and the count of bytes read change together, so that an arrival told meanwhile is
    // placed right.
    sigset_t input, before;
    sigemptyset(&input);
    sigaddset(&input, InputSignal);
    sigprocmask(SIG_BLOCK, &input, &before);
    ssize_t n;
    do n = read(fd, bytes, size);
    while (n < 0 && errno == EINTR);
    const bool nothing = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (n <= 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return nothing ? 0 : -1;  // a terminal that reads as ended, or fails, has hung up
    }
    const unsigned long long start = arrivalLog.bytesRead;
    arrivalLog.bytesRead += static_cast<unsigned long long>(n);
    int kept = 0;
    for (int i = 0; i < arrivalLog.count; ++i) {
        const ArrivalLog::Entry& e = arrivalLog.entries[i];
        if (e.end <= start) continue;  // its bytes were read before
        if (e.end > arrivalLog.bytesRead) {
            arrivalLog.entries[kept++] = e;  // its bytes are still to be read
            continue;
        }
        const size_t end = static_cast<size_t>(e.end - start);
        if (arrivalCount > 0 && arrivals[arrivalCount - 1].end == end) continue;
        if (arrivalCount < maxArrivals) arrivals[arrivalCount++] = {end, e.ms};
        else arrivals[maxArrivals - 1] = {end, e.ms};
    }
    arrivalLog.count = kept;
    // Bytes whose arrival the watch has not told yet (or cannot tell: unwatched) came last.
    if (arrivalCount == 0 || arrivals[arrivalCount - 1].end != static_cast<size_t>(n)) {
        const InputArrival rest{static_cast<size_t>(n), monotonicMs()};
        if (arrivalCount < maxArrivals) arrivals[arrivalCount++] = rest;
        else arrivals[maxArrivals - 1] = rest;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return static_cast<long>(n);
}

void guardDropInput()
{
    sigset_t input, before;
    sigemptyset(&input);
    sigaddset(&input, InputSignal);
    sigprocmask(SIG_BLOCK, &input, &before);
    tcflush(STDIN_FILENO, TCIFLUSH);
    arrivalLog.count = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void guardSleepUntil(const timespec& wake)
{
    const bool look = watch.watched && --watch.sleepsToLook <= 0;
#if defined(QUENDRAX_HAVE_CLOCK_NANOSLEEP)
    if (!look) {
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        return;
    }
#endif
    if (look) watch.sleepsToLook = SleepsPerHangUpLook;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t restNs =
        (static_cast<int64_t>(wake.tv_sec) - now.tv_sec) * 1000000000 + (wake.tv_nsec - now.tv_nsec);
    if (restNs <= 0) return;
    const timespec rest{static_cast<time_t>(restNs / 1000000000), static_cast<long>(restNs % 1000000000)};
    if (!look) {
        nanosleep(&rest, nullptr);
        return;
    }
    // No events asked for: only a hang-up or an error ends the wait early.
    pollfd p{STDIN_FILENO, 0, 0};
#if defined(QUENDRAX_HAVE_PPOLL)
    const int ready = ppoll(&p, 1, &rest, nullptr);
#else
    // A wait in whole milliseconds, rounded up so that it never wakes before the moment.
    const int ready = poll(&p, 1, static_cast<int>((restNs + 999999) / 1000000));
#endif
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) guardEndAsHangUp();
}
