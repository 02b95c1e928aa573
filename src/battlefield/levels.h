// The level table: bonus, floor step, mine chance, soldier counts and sky chances of levels 1 to 5.
#pragma once

#include <cstdint>

constexpr int LastLevel = 5;

// Writes the settings of `level` (1..5) into bf.settings; `carried` is the score with which the
// previous level was completed, before this level's bonus. Fields a level leaves unset keep
// their value. Draws nothing.
void applyLevelSettings(int level, int32_t carried);
