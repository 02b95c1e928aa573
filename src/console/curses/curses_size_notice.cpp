// The curses console's size notice: shown while the terminal is smaller than the screen, until it is
// enlarged or the player chooses to play on a clipped screen.
#include "console/curses/curses_private.h"

#include <cstdio>
#include <cstring>

#include "console/curses/terminal_guard.h"

namespace curses_console {

bool tooSmall() { return COLS < ScreenColumns || LINES < ScreenRows; }

namespace {

void drawSizeNotice()
{
    // The wide form where it fits; on a very narrow terminal the sizes come first, in short lines.
    char sizes[2][48];
    const char* notice[4];
    if (COLS >= 29) {
        std::snprintf(sizes[0], sizeof sizes[0], "QUENDRAX needs %d x %d cells;", ScreenColumns, ScreenRows);
        std::snprintf(sizes[1], sizeof sizes[1], "this terminal has %d x %d.", COLS, LINES);
        notice[2] = "Enlarge it, or press a key";
        notice[3] = "to play on a clipped screen.";
    } else {
        std::snprintf(sizes[0], sizeof sizes[0], "needs %dx%d", ScreenColumns, ScreenRows);
        std::snprintf(sizes[1], sizeof sizes[1], "has %dx%d", COLS, LINES);
        notice[2] = "enlarge or";
        notice[3] = "press a key";
    }
    notice[0] = sizes[0];
    notice[1] = sizes[1];
    forgetShownFrame();
    werase(stdscr);
    const int top = LINES > 4 ? (LINES - 4) / 2 : 0;
    for (int i = 0; i < 4; ++i) {
        const int length = static_cast<int>(std::strlen(notice[i]));
        const int left = COLS > length ? (COLS - length) / 2 : 0;
        wattrset(stdscr, colourAttr(White, Black, i == 0));
        mvwaddnstr(stdscr, top + i, left, notice[i], COLS - left);
    }
    wattrset(stdscr, colourAttr(con.fg, con.bg, con.bold));
    con.repaintNext = true;
    refreshNow();
}

}  // namespace

void showSizeNotice()
{
    drawSizeNotice();
    for (;;) {
        if (guardTakeRepaint()) {
            drawSizeNotice();
        }
        const KeyRead r = readOnce();
        if (r.resized) {
            if (!tooSmall()) break;
            drawSizeNotice();
        } else if (r.key != NoKey) {
            con.noticeDismissed = true;
            break;
        } else if (!r.gotInput) {
            waitForInput();
        }
    }
    redrawShown();
}

void noteResize()
{
    if (!tooSmall()) {
        con.noticeDismissed = false;
        redrawShown();
    } else if (!con.noticeDismissed) {
        showSizeNotice();
    } else {
        redrawShown();
    }
}

}  // namespace curses_console
