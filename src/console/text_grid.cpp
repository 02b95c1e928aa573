// The text grid every console writes its text screens into.
#include "console/text_grid.h"

#include <cstring>

void clearText(TextGrid& grid) { std::memset(grid.cells, 0, sizeof grid.cells); }

void setTextColour(TextGrid& grid, int fg, int bg, bool bold)
{
    grid.fg = static_cast<uint8_t>(fg & 7);
    grid.bg = static_cast<uint8_t>(bg & 7);
    grid.bold = bold;
}

TextSpan writeText(TextGrid& grid, int row, int column, const char* text)
{
    if (row < 0 || row >= ScreenRows) return {row, 0, 0, text};
    // Characters left of the screen are passed over, the rest written from column 0.
    for (; column < 0 && *text; ++column) ++text;
    if (column >= ScreenColumns || !*text) return {row, 0, 0, text};
    int length = 0;
    for (; column + length < ScreenColumns && text[length]; ++length)
        grid.cells[row][column + length] =
            TextCell{text[length], grid.fg, grid.bg, grid.bold ? uint8_t{1} : uint8_t{0}};
    return {row, column, length, text};
}
