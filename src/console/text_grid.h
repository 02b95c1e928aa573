// The text screen as putText leaves it, one grid for every console: the cells written since the screen
// was last cleared, the colour text is written in, and the clipping rule putText promises. Each console
// writes it through these and shows it in its own way.
#pragma once

#include <cstdint>

#include "console/screen.h"

// One cell as putText left it.
struct TextCell {
    char ch;  // 0: untouched since the last clearText, shown blank, white on black
    uint8_t fg, bg, bold;
};

// Each console keeps one in its state, which the console's opening sets to white on black, all
// untouched.
struct TextGrid {
    uint8_t fg, bg;                             // setTextColour: the colour writeText writes in, 0..7 each
    bool bold;                                  // setTextColour
    TextCell cells[ScreenRows][ScreenColumns];  // writeText; clearText empties it
};

// Every cell untouched; the colour stays as set.
void clearText(TextGrid& grid);
// The colour (0..7 each: higher bits are dropped) and boldness of what writeText writes from now on.
void setTextColour(TextGrid& grid, int fg, int bg, bool bold);

// The cells writeText wrote: `length` of them on `row` from `column`, holding the characters of `text`
// from its start (length 0: nothing fell on the screen).
struct TextSpan {
    int row, column, length;
    const char* text;
};
// putText's rule: text on row from column, one cell a character, in the colour set last. A row off the
// screen takes nothing, characters left of column 0 or right of the last column are passed over, and
// the line never wraps.
TextSpan writeText(TextGrid& grid, int row, int column, const char* text);
