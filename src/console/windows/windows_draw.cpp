// The Windows console's drawing: the text screen and the frames of play as grids of console cells,
// written to the game's screen buffer where they differ from what it holds, and the size notice.
#include <cstring>

#include "console/console.h"
#include "console/framebuffer.h"
#include "console/glyphs.h"
#include "console/size_notice.h"
#include "console/soldier_looks.h"
#include "console/windows/windows_private.h"

namespace windows_console {

namespace {

void fillBlank(CellGrid& grid)
{
    for (auto& row : grid.cells)
        for (CHAR_INFO& c : row) {
            c.Char.UnicodeChar = L' ';
            c.Attributes = cellAttributes(White, Black, false);
        }
}

// The text screen, or over a frame already in grid only what putText wrote over it.
void textGrid(CellGrid& grid)
{
    for (int row = 0; row < ScreenRows; ++row)
        for (int col = 0; col < ScreenColumns; ++col) {
            const TextCell& t = con.text.cells[row][col];
            if (con.text.overFrame && !t.ch) continue;
            CHAR_INFO& c = grid.cells[row][col];
            c.Char.UnicodeChar = t.ch ? static_cast<WCHAR>(static_cast<unsigned char>(t.ch)) : L' ';
            c.Attributes =
                t.ch ? cellAttributes(t.fg, t.bg, t.bold != 0) : cellAttributes(White, Black, false);
        }
}

void frameGrid(CellGrid& grid)
{
    for (int x = 0; x < ScreenColumns; ++x)
        for (int y = 0; y < ScreenRows; ++y) {
            const ScreenCell& s = frameCell(x, y);
            CHAR_INFO& c = grid.cells[y][x];
            c.Char.UnicodeChar = static_cast<WCHAR>(glyphPicture(cellGlyph(s, con.shapes)));
            c.Attributes = cellAttributes(s.fg, s.bg, s.bold != 0);
        }
}

bool sameCell(const CHAR_INFO& a, const CHAR_INFO& b)
{
    return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

}  // namespace

WORD cellAttributes(int fg, int bg, bool bold)
{
    // The game's colour numbers are the console's: blue 1, green 2, red 4 and their sums.
    return static_cast<WORD>((fg & 7) | (bold ? FOREGROUND_INTENSITY : 0) | ((bg & 7) << 4));
}

void showCells(const CellGrid& grid)
{
    // One write over the rectangle that holds every changed cell: under Wine each write is a round of
    // requests through the Wine server to the console's process, which costs as much as some thousands
    // of cells written, so a whole screen at once is cheaper than two writes of a cell each.
    int top = 0, bottom = ScreenRows - 1, left = 0, right = ScreenColumns - 1;
    if (con.shownKnown) {
        top = ScreenRows;
        bottom = -1;
        left = ScreenColumns;
        right = -1;
        for (int row = 0; row < ScreenRows; ++row) {
            int first = 0, last = ScreenColumns - 1;
            while (first < ScreenColumns && sameCell(grid.cells[row][first], con.shown.cells[row][first]))
                ++first;
            if (first == ScreenColumns) continue;
            while (sameCell(grid.cells[row][last], con.shown.cells[row][last])) --last;
            if (top == ScreenRows) top = row;
            bottom = row;
            if (first < left) left = first;
            if (last > right) right = last;
        }
        if (bottom < 0) return;
    }
    SMALL_RECT region{static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                      static_cast<SHORT>(bottom)};
    WriteConsoleOutputW(con.screen, &grid.cells[0][0], COORD{ScreenColumns, ScreenRows},
                        COORD{static_cast<SHORT>(left), static_cast<SHORT>(top)}, &region);
    for (int row = top; row <= bottom; ++row)
        std::memcpy(&con.shown.cells[row][left], &grid.cells[row][left],
                    sizeof(CHAR_INFO) * static_cast<size_t>(right - left + 1));
    con.shownKnown = true;
}

void screenGrid(CellGrid& grid)
{
    if (con.text.overFrame) frameGrid(grid);
    textGrid(grid);
}

void redrawShown()
{
    CellGrid grid;
    screenGrid(grid);
    forgetShown();
    showCells(grid);
}

void drawSizeNotice()
{
    const SizeNotice notice = sizeNotice(con.columns, con.rows);
    const int columns = con.columns < ScreenColumns ? con.columns : ScreenColumns;
    const int rows = con.rows < ScreenRows ? con.rows : ScreenRows;
    CellGrid grid;
    fillBlank(grid);
    const int top = rows > SizeNoticeLines ? (rows - SizeNoticeLines) / 2 : 0;
    for (int i = 0; i < SizeNoticeLines && top + i < ScreenRows; ++i) {
        const int length = static_cast<int>(std::strlen(notice.lines[i]));
        const int left = columns > length ? (columns - length) / 2 : 0;
        for (int k = 0; k < length && left + k < ScreenColumns; ++k) {
            CHAR_INFO& c = grid.cells[top + i][left + k];
            c.Char.UnicodeChar = static_cast<WCHAR>(notice.lines[i][k]);
            c.Attributes = cellAttributes(White, Black, i == 0);
        }
    }
    forgetShown();
    showCells(grid);
}

}  // namespace windows_console

using namespace windows_console;

void clearScreen() { clearText(con.text); }

void setColour(int fg, int bg, bool bold) { setTextColour(con.text, fg, bg, bold); }

void putText(int row, int column, const char* text) { writeText(con.text, row, column, text); }

void refreshScreen()
{
    CellGrid grid;
    screenGrid(grid);
    showCells(grid);
}

void flushFrame()
{
    textOverFrame(con.text);
    CellGrid grid;
    frameGrid(grid);
    showCells(grid);
}
