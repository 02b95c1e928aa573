// The off-screen grid of coloured glyphs, one per screen cell, that every frame of play is drawn into.
#pragma once

#include <cstdint>

#include "console/screen.h"

struct ScreenCell {
    uint8_t glyph;  // code page 437 code
    uint8_t fg;     // colour 0..7
    uint8_t bg;     // colour 0..7
    uint8_t bold;   // 0 normal, else bold
};

// Column by column, as cellIndex says.
struct FrameBuffer {
    ScreenCell cells[ScreenCells];
};

extern FrameBuffer frameBuffer;  // drawn by drawBattlefield, read by flushFrame

// The curses colour pair of a foreground and background colour: white on black is pair 0.
int pairNumber(int fg, int bg);
// Sets the cell at (x, y); a place off the screen is passed over.
void putCell(int32_t x, int32_t y, uint8_t glyph, uint8_t fg, uint8_t bg, uint8_t bold);
// The cell at (x, y), which must be on the screen.
inline const ScreenCell& frameCell(int x, int y) { return frameBuffer.cells[cellIndex(x, y)]; }
