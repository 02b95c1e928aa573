// The off-screen grid of coloured glyphs, one per screen cell, that every frame of play is drawn into.
#pragma once

#include <cstdint>

#include "console/screen.h"

// What a cell shows, as the drawing knows it: a soldier of each kind, or anything else. The soldiers
// are told apart by their colours alone; a console that cannot show colours tells them apart by this.
enum CellKind : uint8_t { PlainCell = 0, PlayerCell, WandererCell, ChaserCell, GunnerCell };
constexpr int CellKindCount = 5;

struct ScreenCell {
    uint8_t glyph;  // code page 437 code
    uint8_t fg;     // colour 0..7
    uint8_t bg;     // colour 0..7
    uint8_t bold;   // 0 normal, else bold
    uint8_t kind;   // a CellKind
};

// Column by column, as cellIndex says.
struct FrameBuffer {
    ScreenCell cells[ScreenCells];
};

extern FrameBuffer frameBuffer;  // drawn by drawBattlefield, read by flushFrame

// The curses colour pair of a foreground and background colour: white on black is pair 0.
int pairNumber(int fg, int bg);
// Sets the cell at (x, y); a place off the screen is passed over.
void putCell(int32_t x, int32_t y, uint8_t glyph, uint8_t fg, uint8_t bg, uint8_t bold,
             CellKind kind = PlainCell);
// The cell at (x, y), which must be on the screen.
inline const ScreenCell& frameCell(int x, int y) { return frameBuffer.cells[cellIndex(x, y)]; }
