// The off-screen 80 x 25 grid of coloured glyphs that every frame of play is drawn into.
#pragma once

#include <cstdint>

#include "battlefield/battlefield.h"

struct ScreenCell {
    uint8_t glyph;  // code page 437 code
    uint8_t fg;     // colour 0..7
    uint8_t bg;     // colour 0..7
    uint8_t bold;   // 0 normal, else bold
};

// Column by column: the cell at (x, y) is element x * 25 + y.
struct FrameBuffer {
    ScreenCell cells[FieldCells];
};

extern FrameBuffer frameBuffer;  // drawn by drawBattlefield, read by flushFrame
extern FrameBuffer blankFrame;   // all blank; zeroed by resetBlankFrame at each level's play

// The game's colour numbers, in the order of the PC text palette.
enum Colour : uint8_t { Black = 0, Blue, Green, Cyan, Red, Magenta, Brown, White };

int pairNumber(int fg, int bg);
void resetBlankFrame();
void clearFrame();
void putCell(int32_t x, int32_t y, uint8_t glyph, uint8_t fg, uint8_t bg, uint8_t bold);
inline const ScreenCell& frameCell(int x, int y) { return frameBuffer.cells[x * FieldHeight + y]; }
