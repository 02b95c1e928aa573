// The curses console's keys: the terminal's input handed to curses one arrival at a time, read whole
// (escape sequences, characters outside ASCII, mouse reports), waited for, the suspend key, and a
// terminal that has hung up noticed.
#include "console/curses/curses_private.h"

#include <poll.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include "console/console.h"
#include "system/posix/terminal_guard.h"

namespace curses_console {

namespace {

constexpr int EmptyReadsForHangUp = 3;
constexpr int HangUpCheckEvery = 8;  // empty reads between two looks for a hang-up

[[noreturn]] void terminalGone() { guardEndAsHangUp(); }

// After curses had nothing: a terminal that hung up, or input that keeps giving nothing, ends the game.
void checkHangUp()
{
    // A look every few empty reads is enough to notice a terminal gone within a fraction of a second,
    // without a system call on every frame of play.
    if (++con.readsSinceHangUpCheck < HangUpCheckEvery) return;
    con.readsSinceHangUpCheck = 0;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) {
        con.emptyReads = 0;
        return;
    }
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) terminalGone();
    if (++con.emptyReads >= EmptyReadsForHangUp) terminalGone();
}

}  // namespace

void waitForInput()
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, con.inputHeld ? EscapeRestMs : -1) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        terminalGone();
}

void dropKeys()
{
    flushinp();
    if (con.keyPipe[0] < 0) return;
    unsigned char sink[256];
    while (read(con.keyPipe[0], sink, sizeof sink) > 0) {}
    con.pendingLength = 0;
    con.arrivalCount = 0;
    con.inputHeld = false;
    guardDropInput();
}

namespace {

long long nowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Reads what the terminal holds behind what is pending already, with where each arrival ends.
// Arrivals close together are one: a connection may split a sequence in two.
void takeInput()
{
    const size_t room = sizeof con.pending - con.pendingLength;
    if (room == 0) return;
    InputArrival got[MaxPendingArrivals];
    int count = 0;
    const long n = guardReadInput(con.pending + con.pendingLength, room, got, MaxPendingArrivals, count);
    if (n < 0) terminalGone();
    for (int i = 0; i < count; ++i) {
        const InputArrival a{con.pendingLength + got[i].end, got[i].ms};
        InputArrival* last = con.arrivalCount > 0 ? &con.arrivals[con.arrivalCount - 1] : nullptr;
        if (last && (a.ms - last->ms < EscapeRestMs || con.arrivalCount == MaxPendingArrivals)) *last = a;
        else con.arrivals[con.arrivalCount++] = a;
    }
    con.pendingLength += static_cast<size_t>(n);
}

// True when the bytes end inside an escape sequence: a lone Esc, or one whose sequence has not
// reached its final byte.
bool endsInsideSequence(const unsigned char* bytes, size_t length)
{
    size_t esc = length;
    while (esc > 0 && bytes[esc - 1] != EscKey) --esc;
    if (esc == 0) return false;
    EscapeTail state = EscapeTail::Start;
    for (size_t i = esc; i < length; ++i) state = feedEscapeTail(state, bytes[i]);
    return state != EscapeTail::Done;
}

// Hands curses the oldest pending arrival, whole; one that ends inside a sequence waits, while it is
// the newest, for the rest for as long as the rest may take. True when curses was handed something.
bool feedArrival()
{
    con.inputHeld = false;
    if (con.arrivalCount == 0) return false;
    const InputArrival first = con.arrivals[0];
    if (con.arrivalCount == 1 && endsInsideSequence(con.pending, first.end) &&
        nowMs() - first.ms < EscapeRestMs) {
        con.inputHeld = true;
        return false;
    }
    // The pipe is empty (curses has read all it was given) and an arrival is at most a page: written whole.
    if (write(con.keyPipe[1], con.pending, first.end) != static_cast<ssize_t>(first.end)) return false;
    std::memmove(con.pending, con.pending + first.end, con.pendingLength - first.end);
    con.pendingLength -= first.end;
    for (int i = 1; i < con.arrivalCount; ++i)
        con.arrivals[i - 1] = {con.arrivals[i].end - first.end, con.arrivals[i].ms};
    --con.arrivalCount;
    return true;
}

// The next code from curses; when curses has nothing left, the next arrival is handed to it first.
int nextCode()
{
    int code = wgetch(stdscr);
    if (code != ERR || con.keyPipe[0] < 0) return code;
    takeInput();
    if (feedArrival()) code = wgetch(stdscr);
    if (code == ERR && (con.inputHeld || con.arrivalCount > 0)) guardNoteKeyboard();  // look again soon
    return code;
}

// After a byte from 128 up: the rest of its character in the locale's encoding, read and dropped, so
// that none of its bytes is taken for a key of its own. A code that does not belong to it is left for
// the next read.
void readRestOfCharacter(int first)
{
    std::mbstate_t state{};
    if (feedCharacter(state, first, true) != CharacterEnd::NeedsMore) return;
    wtimeout(stdscr, EscapeRestMs);
    for (int taken = 1; taken < MB_LEN_MAX; ++taken) {
        const int code = wgetch(stdscr);
        const CharacterEnd end = feedCharacter(state, code, false);
        if (end == CharacterEnd::Before && code != ERR) ungetch(code);
        if (end != CharacterEnd::NeedsMore) break;
    }
    nodelay(stdscr, TRUE);
}

// The rest of a mouse report, read and dropped: the game asks for no mouse events, but a terminal left
// reporting them by another program sends them all the same.
void readRestOfMouseReport(MouseReportRest rest)
{
    if (rest == MouseReportRest::None) return;
    wtimeout(stdscr, EscapeRestMs);
    EscapeTail tail = EscapeTail::Parameters;
    for (int taken = 0; rest == MouseReportRest::ThreeBytes ? taken < 3 : tail != EscapeTail::Done; ++taken) {
        const int code = wgetch(stdscr);
        if (code == ERR) break;
        tail = feedEscapeTail(tail, code);
    }
    nodelay(stdscr, TRUE);
}

// After an Esc: a lone Esc is the Esc key; one that came with more bytes began a sequence curses does
// not know or an Alt combination, which is read to its end and is a key without use, unless it was
// a report the terminal made of its own accord.
int readAfterEscape()
{
    int code = wgetch(stdscr);
    if (code == ERR) return EscKey;
    int tail[32];
    size_t length = 0;
    bool whole = true;  // every code of the sequence is in tail
    EscapeTail state = EscapeTail::Start;
    for (;;) {
        if (length < sizeof tail / sizeof tail[0]) tail[length++] = code;
        else whole = false;
        state = feedEscapeTail(state, code);
        if (code >= 0x80 && code <= 0xFF) readRestOfCharacter(code);  // Alt with a letter outside ASCII
        if (state == EscapeTail::Done) break;
        wtimeout(stdscr, EscapeRestMs);
        code = wgetch(stdscr);
        if (code == ERR) break;
        // A resize, or the Esc of the next sequence, is left for the next read.
        if (code == KEY_RESIZE || (code == EscKey && state == EscapeTail::Parameters)) {
            ungetch(code);
            break;
        }
    }
    nodelay(stdscr, TRUE);
    if (!whole) return UnusedKey;
    MouseReportRest rest = MouseReportRest::None;
    const int key = escapeSequenceKey(tail, length, rest);
    readRestOfMouseReport(rest);
    return key;
}

}  // namespace

KeyRead readOnce()
{
    const int code = nextCode();
    if (code == ERR) {
        if (!con.inputHeld) checkHangUp();
        return {NoKey, false, false};
    }
    con.emptyReads = 0;
    guardNoteKeyboard();  // curses may hold more, or more may follow: the next read looks again
    if (code == guardSuspendKey()) {
        guardSuspendFromKey();  // back in the foreground: a repaint is due, and perhaps a resize
        return {NoKey, true, false};
    }
    if (code == KEY_RESIZE) {
        forgetShownFrame();  // curses has resized the window, and cleared parts of it
        return {NoKey, true, true};
    }
    if (code == EscKey) return {readAfterEscape(), true, false};
    if (code == KEY_MOUSE) readRestOfMouseReport(con.mouseRest);
    if (code >= 0x80 && code <= 0xFF) readRestOfCharacter(code);
    return {normaliseKey(code), true, false};
}

}  // namespace curses_console

using namespace curses_console;

void setNoDelay(bool on)
{
    con.noDelay = on;
    guardNoteKeyboard();  // the first read of play looks, whatever the last read of a text screen left
}

// A terminal sends the characters the layout types: the letter block's places are the player's word.
bool keysByPlace() { return false; }

int readKey()
{
    // In play a read finds something only after the keyboard watch left a notice: without one it
    // would find nothing, and is not made. A key is read in the frame in which a look would find it.
    if (con.noDelay && !guardTakeKeyboardNotice()) return NoKey;
    for (;;) {
        if (!con.noDelay && guardTakeRepaint()) redrawShown();
        const KeyRead r = readOnce();
        if (r.resized) noteResize();
        if (con.noDelay) return r.key == UnusedKey ? NoKey : r.key;
        // A text screen ends on any key, those play has no use for included; a resize or a report the
        // terminal makes of its own accord is no key and the wait goes on.
        if (r.key != NoKey) return r.key;
        if (!r.gotInput) waitForInput();
    }
}
