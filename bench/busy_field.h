// Battlefield states for the benchmarks: a crowded level 5 in full fight and a quiet level 1,
// kept as snapshots that can be put back between timed runs.
#pragma once

#include <cstdint>
#include <vector>

#include "battlefield/battlefield.h"

// How a snapshot holds a member of `bf`: as it is, but a list as its records by value.
template <typename T>
struct Held {
    using Type = T;
};
template <typename T>
struct Held<RecordList<T>> {
    using Type = std::vector<T>;
};

// A copy of everything in `bf`, member by member.
struct FieldSnapshot {
#define SNAPSHOT_MEMBER(type, name) Held<type>::Type name;
    BATTLEFIELD_MEMBERS(SNAPSHOT_MEMBER)
#undef SNAPSHOT_MEMBER
};

FieldSnapshot takeSnapshot();
// Makes `bf` what the snapshot holds; the records are created anew.
void restoreSnapshot(const FieldSnapshot& s);

// Level 5 from the seed that gives it the most soldiers (75), then set alight: mines blown up
// away from the soldiers, shrapnel and bullets in flight, a bomber with bombs, shells mid-arc.
FieldSnapshot busyLevelFive();
// A freshly generated level 1, nobody hurt, nothing in the sky.
FieldSnapshot quietLevelOne();
