// Explosions, fire and fragments: what blasts, burns, flies, hits and dies on the field.
#pragma once

#include <cstddef>
#include <cstdint>

void explodeAt(int32_t x, int32_t y);
void scatterFragments(int32_t x, int32_t y, int32_t kind);
void spawnFragment(int32_t x, int32_t y, int32_t kind, int32_t heading);
void updateFragment(size_t i);
void removeFragment(size_t i);
void killByHit(int32_t x, int32_t y, size_t j);
void killByBlast(size_t j);
void burnCell(int32_t x, int32_t y);
void checkMine(size_t i);
