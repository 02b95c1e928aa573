// The curses console's drawing: frames of play from the frame buffer, text screens from putText, and
// both shown again whole after a resize or a stop.
#include "console/curses/curses_private.h"

#include <cstring>

#include "console/console.h"
#include "console/curses/terminal_looks.h"
#include "system/posix/terminal_guard.h"

namespace curses_console {

attr_t colourAttr(int fg, int bg, bool bold)
{
    return static_cast<attr_t>(COLOR_PAIR(cellPair(fg, bg, bold, con.brightColours))) | (bold ? A_BOLD : 0);
}

attr_t textColourAttr() { return colourAttr(con.text.fg, con.text.bg, con.text.bold); }

void refreshNow()
{
    // After a stop the terminal was given back and taken again: a full repaint clears it and sends every
    // cell with its colours, whatever state it was left in.
    if (guardTakeRepaint()) con.repaintNext = true;
    if (con.repaintNext) {
        clearok(curscr, TRUE);
        con.repaintNext = false;
    }
    wrefresh(stdscr);
}

namespace {

bool sameCell(const ScreenCell& a, const ScreenCell& b)
{
    return a.glyph == b.glyph && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.kind == b.kind;
}

// Copies the frame buffer to the window in storage order, each cell positioned. Where the window still
// holds the last frame, a cell that has not changed since is already there and is passed over: curses
// would find nothing to send for it, and the pass costs a comparison instead of a character added.
// Returns how many cells were handed to curses.
int drawFrameCells()
{
    const bool onlyChanges = con.windowHoldsFrame;
    // Most frames of play show what the window already holds: one comparison of the whole frame.
    if (onlyChanges && std::memcmp(con.shownFrame, frameBuffer.cells, sizeof con.shownFrame) == 0) return 0;
    int handed = 0;
    // Each look carries its own colour and bold; the window's own attributes must add nothing.
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    for (int x = 0; x < ScreenColumns; ++x)
        for (int y = 0; y < ScreenRows; ++y) {
            const ScreenCell& c = frameCell(x, y);
            ScreenCell& shown = con.shownFrame[cellIndex(x, y)];
            if (onlyChanges && sameCell(c, shown)) continue;
            shown = c;
            ++handed;
            mvwadd_wch(stdscr, y, x, &cellLook(c));
        }
    con.windowHoldsFrame = true;
    wattrset(stdscr, textColourAttr());
    return handed;
}

// Copies the text screen as putText left it to the window, from a cleared window.
void drawTextCells()
{
    forgetShownFrame();
    wmove(stdscr, 0, 0);
    wclrtobot(stdscr);
    for (int row = 0; row < ScreenRows; ++row)
        for (int col = 0; col < ScreenColumns; ++col) {
            const TextCell& t = con.text.cells[row][col];
            if (!t.ch) continue;
            wattrset(stdscr, colourAttr(t.fg, t.bg, t.bold != 0));
            mvwaddch(stdscr, row, col, static_cast<chtype>(static_cast<unsigned char>(t.ch)));
        }
    wattrset(stdscr, textColourAttr());
}

}  // namespace

void redrawShown()
{
    if (con.showingText) drawTextCells();
    else {
        forgetShownFrame();
        drawFrameCells();
    }
    con.repaintNext = true;
    refreshNow();
}

}  // namespace curses_console

using namespace curses_console;

void clearScreen()
{
    con.showingText = true;
    forgetShownFrame();
    clearText(con.text);
    wmove(stdscr, 0, 0);
    wclrtobot(stdscr);
}

void setColour(int fg, int bg, bool bold)
{
    setTextColour(con.text, fg, bg, bold);
    wattrset(stdscr, textColourAttr());
}

void putText(int row, int column, const char* text)
{
    const TextSpan span = writeText(con.text, row, column, text);
    if (span.length == 0) return;
    // Clipped to the terminal's width, so a narrow terminal does not wrap the line.
    const int visible = COLS - span.column < span.length ? COLS - span.column : span.length;
    if (visible > 0) mvwaddnstr(stdscr, span.row, span.column, span.text, visible);
    forgetShownFrame();
}

void refreshScreen() { refreshNow(); }

void flushFrame()
{
    con.showingText = false;
    const int handed = drawFrameCells();
    if (guardTakeRepaint()) con.repaintNext = true;
    // A frame the window already shows whole has nothing to send: most frames between world ticks.
    if (handed > 0 || con.repaintNext) refreshNow();
}
