// Drawing the battlefield into the frame buffer: the looks of everything and the order they stack.
#pragma once

#include <cstdint>

// The whole battlefield into the frame buffer from a blank frame: goal line, field marks, fragments,
// soldiers, then the sky, each over the one before. Draws no random number.
void drawBattlefield();
// The soldier kind (battlefield.h) whose look a cell of glyph in fg, bold or not, is, or 0 for a cell
// that is no soldier's: how a console without colours tells the soldiers apart.
int soldierKindOfLook(uint8_t glyph, uint8_t fg, bool bold);
// The airborne objects in list order over what is drawn; a shell only inside columns 1..79 and rows
// 1..24. Draws no random number.
void drawAirborne();
