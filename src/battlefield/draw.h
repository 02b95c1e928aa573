// Drawing the battlefield into the frame buffer: the looks of everything and the order they stack.
#pragma once

void drawBattlefield();
void drawAirborne();
