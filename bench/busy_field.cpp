// The benchmark battlefields: snapshots of `bf`, and the crowded and quiet fields they start from.
#include "busy_field.h"

#include <cstdlib>

#include "battlefield/airborne.h"
#include "battlefield/explosions.h"
#include "battlefield/progress.h"

namespace {

// Of the seeds 0 to 199999, the one whose level 5 holds the most soldiers: 75.
constexpr uint32_t CrowdedLevelFiveSeed = 23021;
constexpr int32_t CarriedScore = 20000;

// A fresh battlefield at the start of `level`, as the game starts it, before any frame.
void startFreshLevel(int32_t level, uint32_t seed)
{
    resetBattlefield();
    seedRandom(seed);
    beginGame(level, CarriedScore);
    startLevel();
}

bool soldierNear(int32_t x, int32_t y, int32_t reach)
{
    for (size_t i = 0; i < bf.soldiers.length(); ++i) {
        const Soldier& s = bf.soldiers[i];
        if (std::abs(s.x - x) <= reach && std::abs(s.y - y) <= reach) return true;
    }
    return false;
}

// Blows up the first mine found at or after (x, y), column by column, with no soldier close
// enough to be caught by the blast of the very next frame.
void blowUpMineFrom(int32_t x0, int32_t y0)
{
    for (int32_t x = x0; x < GoalColumn; ++x)
        for (int32_t y = x == x0 ? y0 : 0; y < FieldHeight; ++y)
            if (cellAt(x, y).mine && !soldierNear(x, y, 2)) {
                explodeAt(x, y);
                return;
            }
}

void spawnAnywhere(int32_t kind, int32_t heading)
{
    const int32_t x = static_cast<int32_t>(randomBelow(FieldWidth));
    const int32_t y = static_cast<int32_t>(randomBelow(FieldHeight));
    spawnFragment(x, y, kind, heading);
}

}  // namespace

FieldSnapshot takeSnapshot()
{
    FieldSnapshot s;
    copyBattlefield(bf, s);
    return s;
}

void restoreSnapshot(const FieldSnapshot& s) { copyBattlefield(s, bf); }

FieldSnapshot busyLevelFive()
{
    startFreshLevel(5, CrowdedLevelFiveSeed);
    // Eight blasts spread over the field: fire on their blocks and their shrapnel flying.
    const int32_t blasts[8][2] = {{8, 3}, {18, 15}, {28, 6}, {38, 19}, {46, 2}, {55, 12}, {64, 20}, {72, 8}};
    for (const auto& b : blasts) blowUpMineFrom(b[0], b[1]);
    // Forty more pieces of shrapnel and a dozen bullets across the field, every heading.
    for (int i = 0; i < 40; ++i) spawnAnywhere(Shrapnel, i % 8);
    for (int i = 0; i < 12; ++i) spawnAnywhere(Bullet, (i * 3) % 8);
    // A bomber in mid-crossing with two bombs on their way down, and four shells mid-arc.
    bf.airborne.append(Airborne{Bomber, 0, 50, 6, 4, 0});
    bf.airborne.append(Airborne{Bomb, 0, 56, 8, 4, 2});
    bf.airborne.append(Airborne{Bomb, 0, 61, 6, 4, 0});
    bf.airborne.append(Airborne{Shell, 20, 70, 12, 14, 8});
    bf.airborne.append(Airborne{Shell, 15, 58, 6, 12, 12});
    bf.airborne.append(Airborne{Shell, 22, 40, 9, 20, 13});
    bf.airborne.append(Airborne{Shell, 18, 76, 14, 6, 4});
    bf.tick = 0;
    return takeSnapshot();
}

FieldSnapshot quietLevelOne()
{
    startFreshLevel(1, 1);
    return takeSnapshot();
}
