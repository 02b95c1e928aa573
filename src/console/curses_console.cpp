// The console on ncursesw (minimal first form).
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>

#include <clocale>
#include <cwchar>

#include "console/console.h"
#include "console/framebuffer.h"
#include "console/glyphs.h"

static const short cursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool openConsole()
{
    std::setlocale(LC_ALL, "");
    initscr();
    start_color();
    for (int fg = 0; fg < 8; ++fg)
        for (int bg = 0; bg < 8; ++bg) {
            if (fg == 7 && bg == 0) continue;
            init_pair(static_cast<short>(pairNumber(fg, bg)), cursesColour[fg], cursesColour[bg]);
        }
    curs_set(0);
    keypad(stdscr, TRUE);
    noecho();
    cbreak();
    return true;
}

void closeConsole() { endwin(); }
void clearScreen()
{
    wmove(stdscr, 0, 0);
    wclrtobot(stdscr);
}
void setNoDelay(bool on) { nodelay(stdscr, on ? TRUE : FALSE); }
void setColour(int fg, int bg, bool bold)
{
    wattrset(stdscr, COLOR_PAIR(pairNumber(fg, bg)) | (bold ? A_BOLD : 0));
}
void putText(int row, int column, const char* text)
{
    wmove(stdscr, row, column);
    waddstr(stdscr, text);
}
void refreshScreen() { wrefresh(stdscr); }
int readKey() { return wgetch(stdscr); }

void flushFrame()
{
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 25; ++y) {
            const ScreenCell& c = frameCell(x, y);
            wchar_t wc[2] = {static_cast<wchar_t>(glyphPicture(c.glyph)), 0};
            cchar_t cc;
            setcchar(&cc, wc, c.bold ? A_BOLD : A_NORMAL, static_cast<short>(pairNumber(c.fg, c.bg)), nullptr);
            mvwadd_wch(stdscr, y, x, &cc);
        }
    wrefresh(stdscr);
}
