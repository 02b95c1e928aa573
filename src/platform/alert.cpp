// The modal alert drawn with curses: a framed box with a caption, a text and one OK button.
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>

#include <cstring>

#include "console/framebuffer.h"
#include "platform/alert.h"

namespace {

const char okButton[] = "< OK >";

// Where the box stands: centred on the game's 80 x 25 area, or on a smaller terminal.
struct AlertBox {
    int rows, columns, top, left;
};

AlertBox placeBox(const char* text, const char* caption)
{
    const int textWidth = static_cast<int>(std::strlen(text));
    // The caption stands on the top frame line with a space each side and some frame beside it.
    const int captionWidth = static_cast<int>(std::strlen(caption)) + 4;
    int inner = static_cast<int>(sizeof okButton) - 1;
    if (textWidth > inner) inner = textWidth;
    if (captionWidth > inner) inner = captionWidth;
    AlertBox place;
    place.rows = 7;
    place.columns = inner + 8;
    const int areaRows = LINES < 25 ? LINES : 25;
    const int areaColumns = COLS < 80 ? COLS : 80;
    if (place.rows > LINES) place.rows = LINES;
    if (place.columns > COLS) place.columns = COLS;
    place.top = areaRows > place.rows ? (areaRows - place.rows) / 2 : 0;
    place.left = areaColumns > place.columns ? (areaColumns - place.columns) / 2 : 0;
    return place;
}

void drawBox(WINDOW* win, const AlertBox& place, const char* text, const char* caption)
{
    wbkgd(win, COLOR_PAIR(pairNumber(White, Blue)) | ' ');
    wattrset(win, COLOR_PAIR(pairNumber(White, Blue)) | A_BOLD);
    werase(win);
    box(win, 0, 0);
    const int captionWidth = static_cast<int>(std::strlen(caption));
    mvwaddnstr(win, 0, (place.columns - captionWidth - 2) / 2, " ", 1);
    waddnstr(win, caption, place.columns - 4);
    waddnstr(win, " ", 1);
    const int textWidth = static_cast<int>(std::strlen(text));
    mvwaddnstr(win, 2, (place.columns - textWidth) / 2, text, place.columns - 2);
    const int buttonWidth = static_cast<int>(sizeof okButton) - 1;
    wattrset(win, COLOR_PAIR(pairNumber(White, Blue)) | A_BOLD | A_REVERSE);
    mvwaddnstr(win, place.rows - 3, (place.columns - buttonWidth) / 2, okButton, place.columns - 2);
    wattrset(win, COLOR_PAIR(pairNumber(White, Blue)) | A_BOLD);
}

// Shows the screen under the box as it stands, then the box over it.
WINDOW* openBox(const char* text, const char* caption)
{
    const AlertBox place = placeBox(text, caption);
    WINDOW* win = newwin(place.rows, place.columns, place.top, place.left);
    if (!win) return nullptr;
    keypad(win, TRUE);
    nodelay(win, FALSE);
    touchwin(stdscr);
    wnoutrefresh(stdscr);
    drawBox(win, place, text, caption);
    wnoutrefresh(win);
    doupdate();
    return win;
}

bool dismisses(int key) { return key == '\n' || key == '\r' || key == KEY_ENTER || key == ' ' || key == 27; }

}  // namespace

void showAlert(const char* text, const char* caption)
{
    if (!stdscr) return;
    // The alert reads its keys from its own window, which waits for them whatever the game's window
    // is set to; the game's no-delay mode is put back all the same.
    const bool noDelay = is_nodelay(stdscr);
    flushinp();  // a key still held from play must not dismiss the alert unseen
    WINDOW* win = openBox(text, caption);
    if (!win) nodelay(stdscr, FALSE);  // no room for a box: still wait for the key
    int failedReads = 0;
    for (;;) {
        const int key = wgetch(win ? win : stdscr);
        if (key == KEY_RESIZE) {
            if (win) delwin(win);
            win = openBox(text, caption);
            if (!win) nodelay(stdscr, FALSE);
            continue;
        }
        if (dismisses(key)) break;
        // A waiting read fails only when a signal cuts in, or for good when the keyboard is gone.
        failedReads = key == ERR ? failedReads + 1 : 0;
        if (failedReads > 100) break;
    }
    if (win) delwin(win);
    nodelay(stdscr, noDelay ? TRUE : FALSE);
    // What lay under the box comes back at the next refresh of the game's window.
    touchwin(stdscr);
}
