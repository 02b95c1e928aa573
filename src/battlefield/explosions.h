// Explosions, fire and fragments: what blasts, burns, flies, hits and dies on the field.
#pragma once

#include <cstddef>
#include <cstdint>

// An explosion at (x, y), which may lie off the field: clears its mine, scatters shrapnel (its draws
// first), then sets the on-field cells of the 3x3 block afire, columns outer, one draw per cell.
void explodeAt(int32_t x, int32_t y);
// Fragments of `kind` from (x, y): draws their count, then one heading per attempt (a repeated heading
// is wasted), each new fragment drawing its range as spawnFragment does.
void scatterFragments(int32_t x, int32_t y, int32_t kind);
// Appends one fragment; shrapnel and gore draw their range (1 draw), a bullet's never runs out (none).
void spawnFragment(int32_t x, int32_t y, int32_t kind, int32_t heading);
// Fragment i's update: a hit on the first soldier on its cell (shrapnel and gore draw once for how it
// dies, a blast death scattering gore), else at rest its marks (shrapnel 2 draws, gore 1), else a move
// on a world tick; it is removed when it hits, rests or leaves the field.
void updateFragment(size_t i);
// A turn of the fire on (x, y), if any: a mine there draws and explodes on 1 in 10, every soldier on the
// cell dies by blast, the fire burns down a frame and, once out, draws for scorch on 1 in 2.
void burnCell(int32_t x, int32_t y);
// Soldier i on a mine sets it off with explodeAt. Draws only through the explosion.
void checkMine(size_t i);
