// Battlefield states for the benchmarks: a crowded level 5 in full fight and a quiet level 1,
// kept as snapshots that can be put back between timed runs.
#pragma once

#include <cstdint>
#include <vector>

#include "battlefield/battlefield.h"

// A copy of everything in `bf`, with the records held by value.
struct FieldSnapshot {
    FieldCell field[FieldCells];
    std::vector<Soldier> soldiers;
    std::vector<Fragment> fragments;
    std::vector<Airborne> airborne;
    LevelSettings settings;
    int32_t score;
    int32_t level;
    int16_t tick;
    int32_t deathCountdown;
    uint32_t rngState;
};

FieldSnapshot takeSnapshot();
// Makes `bf` what the snapshot holds; the records are created anew.
void restoreSnapshot(const FieldSnapshot& s);

// Level 5 from the seed that gives it the most soldiers (75), then set alight: mines blown up
// away from the soldiers, shrapnel and bullets in flight, a bomber with bombs, shells mid-arc.
FieldSnapshot busyLevelFive();
// A freshly generated level 1, nobody hurt, nothing in the sky.
FieldSnapshot quietLevelOne();
