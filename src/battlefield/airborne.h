// Airborne objects: shells arcing in from the right, bombers crossing, and their bombs.
#pragma once

#include <cstddef>
#include <cstdint>

void spawnAirborne(int32_t kind, int32_t a, int32_t b, int32_t c);
void spawnShell();
void spawnBomber();
void updateAirborne(size_t i);
void removeAirborne(size_t i);
