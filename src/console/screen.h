// The text screen the game plays on: its size, its colour numbers and where each cell is stored.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenCells = ScreenColumns * ScreenRows;

// The game's colour numbers, in the order of the PC text palette.
enum Colour : uint8_t { Black = 0, Blue, Green, Cyan, Red, Magenta, Brown, White };
constexpr int ColourCount = 8;

// Debug and sanitizer builds stop on a cell index off the screen, which would otherwise land, unseen
// even by AddressSanitizer, in whatever record holds the grid; the game's own build checks nothing.
#if !defined(NDEBUG) || defined(QUENDRAX_CHECK_CELLS)
constexpr bool CellIndexChecked = true;
#else
constexpr bool CellIndexChecked = false;
#endif

// True when (x, y) is a cell of the screen.
inline bool onScreen(int32_t x, int32_t y) { return x >= 0 && x < ScreenColumns && y >= 0 && y < ScreenRows; }

// Column by column: the cell at (x, y) is element x * ScreenRows + y of a grid of ScreenCells.
// (x, y) must be on the screen.
inline int cellIndex(int32_t x, int32_t y)
{
    if (CellIndexChecked && !onScreen(x, y)) {
        std::fprintf(stderr, "quendrax: cell (%d, %d) is off the %d x %d screen\n", static_cast<int>(x),
                     static_cast<int>(y), ScreenColumns, ScreenRows);
        std::abort();
    }
    return x * ScreenRows + y;
}
