// The curses console's size notice: shown while the terminal is smaller than the screen, until it is
// enlarged or the player chooses to play on a clipped screen.
#include "console/curses/curses_private.h"

#include <cstring>

#include "console/size_notice.h"
#include "system/posix/terminal_guard.h"

namespace curses_console {

bool tooSmall() { return COLS < ScreenColumns || LINES < ScreenRows; }

namespace {

void drawSizeNotice()
{
    const SizeNotice notice = sizeNotice(COLS, LINES);
    forgetShownFrame();
    werase(stdscr);
    const int top = LINES > SizeNoticeLines ? (LINES - SizeNoticeLines) / 2 : 0;
    for (int i = 0; i < SizeNoticeLines; ++i) {
        const int length = static_cast<int>(std::strlen(notice.lines[i]));
        const int left = COLS > length ? (COLS - length) / 2 : 0;
        wattrset(stdscr, colourAttr(White, Black, i == 0));
        mvwaddnstr(stdscr, top + i, left, notice.lines[i], COLS - left);
    }
    wattrset(stdscr, textColourAttr());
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
    if (afterResize(tooSmall(), con.noticeDismissed) == AfterResize::ShowNotice) showSizeNotice();
    else redrawShown();
}

}  // namespace curses_console
