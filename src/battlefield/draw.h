// Drawing the battlefield into the frame buffer: the looks of everything and the order they stack.
#pragma once

// The whole battlefield into the frame buffer from a blank frame: goal line, field marks, fragments,
// soldiers, then the sky, each over the one before; a soldier's cell says its kind, every other cell is
// plain. Draws no random number.
void drawBattlefield();
