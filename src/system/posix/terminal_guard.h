// Gives the terminal back on every way out of the game: the saved modes, the reset sequences and the
// signal handlers for every signal that would end the game, for crashes and for Ctrl-Z; and watches
// the keyboard, so that a frame looks for a key only when one may wait. Plain POSIX; curses is not
// needed.
#pragma once

#include <cstddef>
#include <ctime>

// Notes the terminal's modes and the signal dispositions as the game found them, and opens the
// guard's own non-blocking way to write to the terminal; call before curses starts.
void guardNoteShellState();
// Puts a handler in place for every signal whose default would end the game and for Ctrl-Z (each
// one not ignored when the game started); call after guardNoteShellState and before curses starts,
// so that curses takes none of them for its own. Until guardArm the handlers have nothing to give
// back and end or stop the game as the default would.
void guardCatchSignals();
// Holds back the signals the guard handles (ends, Ctrl-Z, a return from a stop) until
// guardReleaseSignals: one that comes meanwhile is handled then. The hand-overs of the terminal
// (curses starting up and the guard armed; curses ended and the guard disarmed) go between the two.
void guardHoldSignals();
void guardReleaseSignals();
// Notes the terminal modes the game plays in, once they are set up.
void guardNoteGameModes();
// The terminal's suspend key as the shell had it (Ctrl-Z), or -1 for none or one that is ignored.
// The game plays with that key off in the terminal and reads it as a byte, so that the terminal is
// given back before anything of the game's job stops (see guardSuspendFromKey).
int guardSuspendKey();
// Appends a terminal capability string to buf, which holds length of size bytes, leaving out its
// padding ("$<5>" and the like); a string that does not fit whole is left out. Returns the new length.
size_t appendCapability(char* buf, size_t length, size_t size, const char* capability);
// The bytes written when the terminal is given back (on a suspend or an end) and when the game takes
// it again after a suspend.
void guardSetSequences(const char* leave, size_t leaveLength, const char* resume, size_t resumeLength);
// The terminal is the game's: from now on every way out gives it back.
void guardArm();
// The terminal was given back in the ordinary way; the saved modes are put back once more.
void guardDisarm();
// Gives the terminal back at once (the leave sequence, then the saved modes); async-signal-safe, and
// never blocks: its writes give up after a moment on a terminal whose output is not read.
void guardRestoreNow();
// The suspend key was read: gives the terminal back, then stops the game's whole process group (a
// shell script that started it too, which would otherwise have stopped first), and on coming back
// to the foreground takes the terminal again and asks for a full repaint and a look at its size.
void guardSuspendFromKey();
// True, once, after the screen has to be drawn again in full (the game came back from a stop).
bool guardTakeRepaint();
// The terminal has gone away: give back what can be given back and end as a hang-up does.
[[noreturn]] void guardEndAsHangUp();
// Called first whenever the guard ends the game: on every ending signal, whatever happened before (a
// stop, a resize), and on a hang-up found by guardEndAsHangUp, with true; on a crash, with false. The
// handlers stay the guard's own, set once: the record file's save goes through here. Async-signal-
// safe, as hook must be.
void guardBeforeEnd(void (*hook)(bool ending));
// The bytes that give the terminal's title back (written after the leave sequence whenever the
// terminal is given back) and that set the game's title again (after the resume sequence, when the
// game takes the terminal again after a stop); none while the game has no title of its own there.
void guardSetTitleSequences(const char* take, size_t takeLength, const char* give, size_t giveLength);

// The signal each arrival of input raises while the keyboard is watched.
int guardKeyboardSignal();
// Watches the keyboard from now on: each arrival of input, each resize and each return from a stop
// leaves a notice (a signal of the guard's own, through a descriptor of the terminal that the game
// alone holds, so nothing is changed on the one it shares with the shell). Call once curses has put
// its resize handler in place: the guard's passes every resize on to it. Returns false when standard
// input cannot be watched; notices are then always there.
bool guardWatchKeyboard();
// True, and the notice taken, when input may wait to be read: a notice came since it was last taken,
// or the keyboard is not watched. A read that gave something notes that more may follow it.
bool guardTakeKeyboardNotice();
void guardNoteKeyboard();
// One arrival of input: where it ends among the bytes a read gave, and when it came (monotonic ms).
struct InputArrival {
    size_t end;
    long long ms;
};
// Reads what waits on the terminal without waiting into bytes: how many bytes (0 for none), or -1 once
// the terminal has hung up. arrivals says where each arrival of input among them ended, in order, as
// the keyboard watch saw them come (bytes read before their notice came end at the read's end), at
// most maxArrivals (the last then takes the rest); the last always ends at the read's end.
long guardReadInput(unsigned char* bytes, size_t size, InputArrival* arrivals, int maxArrivals,
                    int& arrivalCount);
// Throws away the input that waits on the terminal, and what the watch knew of its arrivals.
void guardDropInput();
// Sleeps until the monotonic clock reaches wake, or a signal comes. While the keyboard is watched, now
// and then the sleep is a wait on the terminal instead, and a terminal found hung up ends the game as
// guardEndAsHangUp does: a hang-up is noticed within a fraction of a second by sleeps alone.
void guardSleepUntil(const timespec& wake);
