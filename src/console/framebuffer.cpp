// The frame buffer and the colour-pair numbering.
#include "console/framebuffer.h"

FrameBuffer frameBuffer;

int pairNumber(int fg, int bg)
{
    if (fg == White && bg == Black) return 0;   // curses's default pair
    if (fg == Black && bg == Black) return 56;  // the slot white on black leaves free
    return fg * 8 + bg;
}

void putCell(int32_t x, int32_t y, uint8_t glyph, uint8_t fg, uint8_t bg, uint8_t bold, CellKind kind)
{
    if (!onScreen(x, y)) return;
    frameBuffer.cells[cellIndex(x, y)] = ScreenCell{glyph, fg, bg, bold, kind};
}
