// The modal alert drawn with curses: a framed box with a caption, a text, a line saying what happened
// and one OK button, drawn again after a resize and after the game comes back from a stop.
#include <poll.h>
#include <unistd.h>

#include "console/alert.h"
#include "console/alert_box.h"
#include "console/curses/curses_private.h"
#include "console/framebuffer.h"
#include "console/screen.h"
#include "system/posix/terminal_guard.h"

namespace {

// How long one key read waits before the alert looks for a return from a stop.
constexpr int WaitSliceMs = 100;

// Where the box stands on the terminal as it is now.
AlertBox placeBox(const AlertLines& lines) { return placeAlertBox(lines, COLS, LINES); }

// A line centred between the frame's sides, cut to the room there is.
void putCentred(WINDOW* win, int row, const AlertBox& place, const char* s)
{
    const AlertLinePlace at = alertCentred(place, s);
    if (at.shown > 0) mvwaddnstr(win, row, at.column, s, at.shown);
}

void drawBox(WINDOW* win, const AlertBox& place, const AlertLines& lines)
{
    wbkgd(win, COLOR_PAIR(pairNumber(White, Blue)) | ' ');
    wattrset(win, COLOR_PAIR(pairNumber(White, Blue)) | A_BOLD);
    werase(win);
    box(win, 0, 0);
    mvwaddnstr(win, 0, alertCaption(place, lines.caption).column, " ", 1);
    waddnstr(win, lines.caption, place.columns - 4);
    waddnstr(win, " ", 1);
    putCentred(win, AlertTextRow, place, lines.text);
    if (lines.detail) putCentred(win, AlertDetailRow, place, lines.detail);
    wattrset(win, COLOR_PAIR(pairNumber(White, Blue)) | A_BOLD | A_REVERSE);
    putCentred(win, alertButtonRow(place), place, AlertOkButton);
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
    const AlertLines lines = alertLines(text, caption, detail);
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
        if (dismissesAlert(read.key)) break;
        if (!read.gotInput) waitSlice();
    }
    if (win) delwin(win);
    nodelay(stdscr, noDelay ? TRUE : FALSE);
    // What lay under the box comes back at the next refresh of the game's window.
    touchwin(stdscr);
}
