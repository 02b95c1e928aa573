// Inside the Windows console: its state in one record and what its files (opening, drawing, keys, the
// wait, the title, the alert) call in one another. Included by those files only.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>

#include "console/key_queue.h"
#include "console/screen.h"
#include "console/text_grid.h"

namespace windows_console {

// A grid of console cells the size of the game's screen, row by row as the console stores them.
struct CellGrid {
    CHAR_INFO cells[ScreenRows][ScreenColumns];
};

// The console's state. Set up by openConsole; each member says who writes it afterwards.
struct WindowsConsole {
    bool open;     // openConsole, closeConsole
    HANDLE input;  // openConsole: the console's input, standard input
    HANDLE
    playerScreen;   // openConsole: the screen buffer shown when the game started, shown again at the end
    HANDLE screen;  // openConsole: the game's own screen buffer
    DWORD inputModeBefore;             // openConsole: the input modes the game found, put back at the end
    CONSOLE_CURSOR_INFO cursorBefore;  // openConsole: the player's cursor as the game found it
    COORD cursorAtBefore;              // openConsole: where it stood
    HANDLE timer;                      // openConsole: the waitable timer the frame's wait sleeps on
    bool periodSet;      // openConsole: the system timer was set to 1 ms for a timer without high resolution
    bool noDelay;        // setNoDelay
    bool shapes;         // openConsole: soldiers are drawn with their kinds' shapes (soldier_looks.h)
    bool textOverFrame;  // putText after a frame (true), flushFrame (false): text holds only what stands over
                         // it
    bool noticeDismissed;  // showSizeNotice (true), noteResize (false): play goes on on a console too small
    int columns, rows;     // readWindowSize: the visible part of the screen buffer
    TextGrid text;         // setColour, putText, clearScreen, flushFrame: the text screen, or over the frame
    CellGrid shown;        // showCells: what the screen buffer holds
    bool shownKnown;       // showCells (true), forgetShown (false): shown is the buffer, cell for cell
    KeyQueue keys;         // pumpInput queues; readKey, the size notice and the alert take
};

extern WindowsConsole con;

// The console attributes of a cell: the 16 console colours, bold as the bright foreground.
WORD cellAttributes(int fg, int bg, bool bold);
// Writes to the screen buffer the cells of grid that differ from what it holds, in one write: the
// rectangle from the first changed row to the last and the leftmost changed column to the rightmost.
void showCells(const CellGrid& grid);
// The next showCells writes every cell.
inline void forgetShown() { con.shownKnown = false; }
// The screen as the game left it: the text screen as putText left it, shown or not yet, or the last
// frame.
void screenGrid(CellGrid& grid);
// Shows again, whole, what the game last showed: the text screen or the last frame.
void redrawShown();
// Shows the size notice for the console's size now, over the whole screen.
void drawSizeNotice();

// What a look at the input found.
struct InputSeen {
    bool resized;  // the console's size may have changed
};
// Reads every input event that waits (with wait, first waits for one): presses queued as keys, a size
// change noted. Never blocks without wait.
InputSeen pumpInput(bool wait);
// Reads the visible size of the game's screen buffer into con.columns and con.rows, and on a change
// makes the buffer that size.
void readWindowSize();
// True while the visible console is smaller than the screen.
bool tooSmall();
// While the console is too small: the notice, until it is large enough again or a key says to play on
// anyway (that key is taken); then what the game showed, whole.
void showSizeNotice();
// After a size change: the notice if the console became too small (and the player has not played on
// past it), else what the game showed, whole.
void noteResize();
// The player's window title back, where the game's stands (windows_title.cpp); safe from any thread.
void givePlayerTitleBack();

}  // namespace windows_console
