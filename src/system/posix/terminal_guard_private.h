// Inside the terminal guard: the state its three files (the signals and the terminal's hand-over, the
// keyboard watch and the frame's wait, the shell's state) share, and what they call in one another.
// Included by those files only.
#pragma once

#include <fcntl.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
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

namespace terminal_guard {

// The signals whose default action ends the process, crashes apart, each on the systems where its
// default does (SIGIO and SIGPWR are ignored by default on others).
inline constexpr int fixedEndSignals[] = {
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
inline constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int CrashSignalCount = sizeof crashSignals / sizeof crashSignals[0];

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
    sigset_t held;                   // guardCatchSignals: what guardHoldSignals holds back
    sigset_t beforeHold;             // guardHoldSignals: the mask it found
    void (*beforeEnd)(bool ending);  // guardBeforeEnd
    char titleTake[128];             // guardSetTitleSequences
    size_t titleTakeLength;
    char titleGive[32];
    size_t titleGiveLength;
};
extern Guard guard;                          // defined with the shell's state
extern volatile sig_atomic_t terminalState;  // a TerminalState; the end and crash handlers too
// The suspend and a return from a stop (1), guardTakeRepaint (0): the screen is to be drawn in full.
extern volatile sig_atomic_t repaintWanted;

// SIGURG where the signal can be chosen: ignored by default, so that a process that shares the
// game's process group and does not expect it (a shell script that started the game) is not harmed,
// should one reach it. Elsewhere the system's own SIGIO.
#if defined(QUENDRAX_HAVE_SETSIG)
constexpr int InputSignal = SIGURG;
#else
constexpr int InputSignal = SIGIO;
#endif

// Written by guardWatchKeyboard and stopWatchingKeyboard; sleepsToLook by guardSleepUntil too.
struct KeyboardWatch {
    bool watched;
    int fd;                         // the guard's own descriptor of the terminal
    struct sigaction resizeBefore;  // curses's resize handler
    int sleepsToLook;
};
extern KeyboardWatch watch;
// Input may wait: set by the input, resize and continue handlers, the suspend, guardWatchKeyboard and
// guardNoteKeyboard; taken (0) by guardTakeKeyboardNotice.
extern volatile sig_atomic_t keyboardNotice;

// The monotonic clock in milliseconds; async-signal-safe.
int64_t monotonicMs();
// Whether sig is ignored as things stand (before the guard's handlers: as the game found it).
bool wasIgnored(int sig);
// Lets sig through the signal mask.
void unblock(int sig);
// Puts handler in place for sig; while it runs, no other of the guard's handlers does.
void setDisposition(int sig, void (*handler)(int), int flags);
// Gives the terminal back and ends the game by sig with its default action.
void onEndSignal(int sig);
// Ends the keyboard watch (guardDisarm): curses's resize handler back, the input signal an ending one
// again where it is one.
void stopWatchingKeyboard();

}  // namespace terminal_guard
