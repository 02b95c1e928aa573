// The modal alert drawn with curses: a framed box with a caption, a text, a line saying what happened
// and one OK button, drawn again after a resize and after the game comes back from a stop.
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "console/alert.h"
#include "console/curses/curses_private.h"
#include "console/curses/terminal_guard.h"
#include "console/framebuffer.h"
#include "console/keycodes.h"
#include "console/screen.h"

namespace {

const char okButton[] = "< OK >";
constexpr int FrameAndMargins = 8;  // a box is this many columns wider than its widest line
constexpr int MaxInner = ScreenColumns - FrameAndMargins;  // the widest line a box on the screen holds
// How long the alert waits for input before it looks for a return from a stop.
constexpr int WaitSliceMs = 100;

struct AlertLines {
    const char* text;
    const char* caption;
    const char* detail;  // nullptr: no such line
};

// Where the box stands: centred on the game's screen area, or on a smaller terminal.
struct AlertBox {
    int rows, columns, top, left;
};

int width(const char* s) { return static_cast<int>(std::strlen(s)); }

AlertBox placeBox(const AlertLines& lines)
{
    // The caption stands on the top frame line with a space each side and some frame beside it.
    int inner = width(okButton);
    if (width(lines.text) > inner) inner = width(lines.text);
    if (lines.detail && width(lines.detail) > inner) inner = width(lines.detail);
    if (width(lines.caption) + 4 > inner) inner = width(lines.caption) + 4;
    if (inner > MaxInner) inner = MaxInner;
    AlertBox place;
    place.rows = lines.detail ? 8 : 7;
    place.columns = inner + FrameAndMargins;
    const int areaRows = LINES < ScreenRows ? LINES : ScreenRows;
    const int areaColumns = COLS < ScreenColumns ? COLS : ScreenColumns;
    if (place.rows > LINES) place.rows = LINES;
    if (place.columns > COLS) place.columns = COLS;
    place.top = areaRows > place.rows ? (areaRows - place.rows) / 2 : 0;
    place.left = areaColumns > place.columns ? (areaColumns - place.columns) / 2 : 0;
    return place;
}

// A line centred between the frame's sides, cut to the room there is.
void putCentred(WINDOW* win, int row, int columns, const char* s)
{
    const int room = columns - 2;
    if (room <= 0) return;
    const int n = width(s) < room ? width(s) : room;
    mvwaddnstr(win, row, (columns - n) / 2, s, n);
}

void drawBox(WINDOW* win, const AlertBox& place, const AlertLines& lines)
{
    wbkgd(win, COLOR_PAIR(pairNumber(White, Blue)) | ' ');
    wattrset(win, COLOR_PAIR(pairNumber(White, Blue)) | A_BOLD);
    werase(win);
    box(win, 0, 0);
    const int captionWidth = width(lines.caption);
    mvwaddnstr(win, 0, (place.columns - captionWidth - 2) / 2, " ", 1);
    waddnstr(win, lines.caption, place.columns - 4);
    waddnstr(win, " ", 1);
    putCentred(win, 2, place.columns, lines.text);
    if (lines.detail) putCentred(win, 3, place.columns, lines.detail);
    wattrset(win, COLOR_PAIR(pairNumber(White, Blue)) | A_BOLD | A_REVERSE);
    putCentred(win, place.rows - 3, place.columns, okButton);
    wattrset(win, COLOR_PAIR(pairNumber(White, Blue)) | A_BOLD);
}

// Shows the screen under the box as it stands, then the box over it; a whole repaint clears the
// terminal first and sends every cell, whatever it held.
void showBox(WINDOW* win, const AlertLines& lines, bool wholeRepaint)
{
    if (wholeRepaint) clearok(curscr, TRUE);
    touchwin(stdscr);
    wnoutrefresh(stdscr);
    if (win) {
        drawBox(win, placeBox(lines), lines);
        touchwin(win);
        wnoutrefresh(win);
    }
    doupdate();
}

// The box's window, placed for the terminal's size now; nullptr when there is no room for one.
WINDOW* openBox(const AlertLines& lines)
{
    const AlertBox place = placeBox(lines);
    WINDOW* win = newwin(place.rows, place.columns, place.top, place.left);
    if (win) keypad(win, TRUE);
    return win;
}

// Keys as the text screens read them: only Enter (the keypad's too), Space and Esc. Reports the
// terminal makes of its own accord, sequences the game does not know and Alt combinations are no key
// here.
bool dismisses(int key)
{
    return key == '\n' || key == '\r' || key == KeyPadEnter || key == ' ' || key == EscKey;
}

// Waits a slice for input (or for the rest of a sequence held back); a signal (a resize, a return
// from a stop) ends the wait early.
void waitSlice()
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    poll(&p, 1, curses_console::con.inputHeld ? curses_console::EscapeRestMs : WaitSliceMs);
}

}  // namespace

void showAlert(const char* text, const char* caption, const char* detail)
{
    if (!stdscr) return;
    const AlertLines lines{text, caption, detail && *detail ? detail : nullptr};
    // The alert reads its keys as the console does, whole and normalised, without waiting, and waits
    // for input between reads a slice at a time; the game's no-delay mode is put back afterwards. A
    // terminal that hangs up meanwhile ends the game as at any other read.
    const bool noDelay = is_nodelay(stdscr);
    nodelay(stdscr, TRUE);
    curses_console::dropKeys();  // a key still held from play must not dismiss the alert unseen
    WINDOW* win = openBox(lines);
    showBox(win, lines, guardTakeRepaint());
    for (;;) {
        // Back from a stop, the terminal shows whatever the shell left: box and screen are sent again.
        if (guardTakeRepaint()) showBox(win, lines, true);
        const curses_console::KeyRead read = curses_console::readOnce();
        if (read.resized) {
            if (win) delwin(win);
            win = openBox(lines);
            showBox(win, lines, false);
            continue;
        }
        if (dismisses(read.key)) break;
        if (!read.gotInput) waitSlice();
    }
    if (win) delwin(win);
    nodelay(stdscr, noDelay ? TRUE : FALSE);
    // What lay under the box comes back at the next refresh of the game's window.
    touchwin(stdscr);
}
