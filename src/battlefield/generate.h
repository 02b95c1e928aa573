// Level generation: wipe the marks, lay the mines, place the player and the other soldiers.
#pragma once

void generateLevel();
