// The battlefield of one run: field, record lists, level settings, counters, random generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/screen.h"

// The field is the whole screen, cell for cell.
constexpr int FieldWidth = ScreenColumns;
constexpr int FieldHeight = ScreenRows;
constexpr int GoalColumn = FieldWidth - 1;
constexpr int FieldCells = FieldWidth * FieldHeight;
static_assert(FieldCells == ScreenCells, "a field cell for each screen cell");

struct FieldCell {
    uint8_t mine;    // 0/1
    uint8_t scorch;  // 0/1
    uint8_t blood;   // 0/1
    uint8_t fire;    // frames left to burn, 0..3
    uint8_t body;    // 0/1, kept across levels
};

enum SoldierKind : int8_t { Player = 1, Wanderer = 2, Chaser = 3, Gunner = 4 };

struct Soldier {
    int8_t kind;  // a SoldierKind
    uint16_t x;
    uint16_t y;
};

enum FragmentKind : int32_t { Shrapnel = 0, Gore = 1, Bullet = 2 };

// Eight directions, clockwise from up-left.
enum Heading : int32_t { UpLeft = 0, Up, UpRight, Right, DownRight, Down, DownLeft, Left };
extern const int32_t headingDx[8];
extern const int32_t headingDy[8];

struct Fragment {
    int32_t kind;  // a FragmentKind
    int32_t x;
    int32_t y;
    int32_t heading;  // a Heading
    int32_t range;    // moves left; -1 never comes to rest
};

enum AirborneKind : int32_t { Shell = 0, Bomb = 1, Bomber = 2 };

struct Airborne {
    int32_t kind;  // an AirborneKind
    int32_t originY;
    int32_t x;
    int32_t y;
    int32_t limit;
    int32_t steps;
};

struct LevelSettings {
    int32_t bonus;
    int32_t scoreFloor;
    int32_t mineChance;
    int32_t wandererSpread;
    int32_t wandererBase;
    int32_t chaserSpread;
    int32_t chaserBase;
    int32_t gunnerSpread;
    int32_t gunnerBase;
    int32_t shellChance;
    int32_t bomberChance;
};

// The room every record list keeps from its start, never given back: far more records than a level
// ever holds at once, so that no frame of play asks the heap for memory (a list that did outgrow it
// would simply grow).
constexpr size_t RecordRoom = 2048;

// An ordered list of records, held by value in room kept from the start. Records only ever join at
// the end; removal closes the gap, so the order is always the order of creation less the removed.
// Passes walk it by index and re-read length() before every visit. A copy takes the records into the
// copy's own room.
template <typename T>
struct RecordList {
    std::vector<T> items;

    RecordList() { items.reserve(RecordRoom); }
    RecordList(const RecordList& other) : RecordList()
    {
        items.assign(other.items.begin(), other.items.end());
    }
    RecordList& operator=(const RecordList& other)
    {
        items.assign(other.items.begin(), other.items.end());
        return *this;
    }

    void append(const T& record) { items.push_back(record); }
    void removeAt(size_t i) { items.erase(items.begin() + static_cast<std::ptrdiff_t>(i)); }
    void clear() { items.clear(); }
    size_t length() const { return items.size(); }
    T& operator[](size_t i) { return items[i]; }
    const T& operator[](size_t i) const { return items[i]; }
};

// The field's cells, column by column.
using FieldGrid = FieldCell[FieldCells];

// Every member of the battlefield, once, as MEMBER(type, name). Battlefield is declared from this list,
// resetBattlefield and copyBattlefield walk it, and the driver's dump counts it, so a member
// added here reaches them all or stops the build where one must be told of it.
#define BATTLEFIELD_MEMBERS(MEMBER)                                                                          \
    /* generateLevel wipes and mines it; explosions, fire and deaths mark it */                              \
    MEMBER(FieldGrid, field)                                                                                 \
    /* generateLevel appends; stepSoldier moves; deaths remove; frame clears */                              \
    MEMBER(RecordList<Soldier>, soldiers)                                                                    \
    /* spawnFragment appends; removeFragment removes; frame clears */                                        \
    MEMBER(RecordList<Fragment>, fragments)                                                                  \
    /* spawnAirborne appends; removeAirborne removes; never cleared */                                       \
    MEMBER(RecordList<Airborne>, airborne)                                                                   \
    /* written by applyLevelSettings before each level */                                                    \
    MEMBER(LevelSettings, settings)                                                                          \
    /* level sequence adds bonus and sets the floor; frame drains it */                                      \
    MEMBER(int32_t, score)                                                                                   \
    /* level sequence */                                                                                     \
    MEMBER(int32_t, level)                                                                                   \
    /* frame loop: 0 at level start, +1 mod 15 each frame */                                                 \
    MEMBER(int16_t, tick)                                                                                    \
    /* deaths set 1; frame loop advances; level sequence zeroes at start-up */                               \
    MEMBER(int32_t, deathCountdown)                                                                          \
    /* seedRandom; advanceRandom */                                                                          \
    MEMBER(uint32_t, rngState)

struct Battlefield {
#define BATTLEFIELD_DECLARE(type, name) type name;
    BATTLEFIELD_MEMBERS(BATTLEFIELD_DECLARE)
#undef BATTLEFIELD_DECLARE
};

// The server replays games in several threads at once, each on a battlefield of its own: its build of
// the rules (QUENDRAX_BATTLEFIELD_PER_THREAD) gives every thread its own bf, random state included.
// The game, the driver and the page have the one.
#ifdef QUENDRAX_BATTLEFIELD_PER_THREAD
#define QUENDRAX_BATTLEFIELD_STORAGE thread_local
#else
#define QUENDRAX_BATTLEFIELD_STORAGE
#endif
extern QUENDRAX_BATTLEFIELD_STORAGE Battlefield bf;

// True when (x, y) is a cell of the field.
inline bool onField(int32_t x, int32_t y) { return onScreen(x, y); }
// The field cell at (x, y), which must be on the field (checked as cellIndex checks).
inline FieldCell& cellAt(int32_t x, int32_t y) { return bf.field[cellIndex(x, y)]; }

// Wrapping 32-bit arithmetic for the score, which may be carried in near the limits.
inline int32_t wrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The one generator every rule draws from, so the order of draws is part of the rules.
// Starts the generator at a clock reading.
void seedRandom(uint32_t clockReading);
// Advances the generator one state: one draw.
void advanceRandom();
// One draw, scaled to 0..n-1.
uint32_t randomBelow(uint32_t n);

// Back to the state at program start: field all zero, lists empty, counters zero.
void resetBattlefield();
// Makes `to` a copy of `from`, member by member; the lists' records go into the room `to` keeps, so
// no copy within it asks the heap for memory. The play loop keeps the state of the frame shown so.
void copyBattlefield(const Battlefield& from, Battlefield& to);
