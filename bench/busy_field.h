// Battlefield states for the benchmarks: a crowded level 5 in full fight and a quiet level 1,
// kept as snapshots that can be put back between timed runs.
#pragma once

#include <cstdint>

#include "battlefield/battlefield.h"

// A copy of everything in `bf` (copyBattlefield), kept to be put back between timed runs.
using FieldSnapshot = Battlefield;

FieldSnapshot takeSnapshot();
// Makes `bf` what the snapshot holds, in the room its lists keep: no heap memory asked for.
void restoreSnapshot(const FieldSnapshot& s);

// Level 5 from the seed that gives it the most soldiers (75), then set alight: mines blown up
// away from the soldiers, shrapnel and bullets in flight, a bomber with bombs, shells mid-arc.
FieldSnapshot busyLevelFive();
// A freshly generated level 1, nobody hurt, nothing in the sky.
FieldSnapshot quietLevelOne();
