// Airborne objects: shells arcing in from the right, bombers crossing, and their bombs.
#pragma once

#include <cstddef>
#include <cstdint>

// Appends an object of `kind` at (x, y) with `limit` (a shell's climbs, a bomb's falls, the falls of a
// bomber's bombs); a shell also keeps y as its landing row. Draws nothing.
void spawnAirborne(int32_t kind, int32_t x, int32_t y, int32_t limit);
// Launches a shell beyond the right edge: draws its column, row and climbs, in that order (3 draws).
void spawnShell();
// Launches a bomber at its entry column: draws its row (1 draw).
void spawnBomber();
// Object i's update of this frame: on a world tick a move, between them only a shell's landing test;
// a landing or a bomb's last fall explodes there and removes it (see explodeAt for the draws); a bomber
// that moves draws once for a drop, and its bomb joins the end of the list.
void updateAirborne(size_t i);
