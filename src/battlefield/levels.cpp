// The level table, defined once for the game and the headless driver.
#include "battlefield/levels.h"

#include "battlefield/battlefield.h"

namespace {

constexpr int32_t Unset = INT32_MIN;  // a base the level does not set: its spread is -1

struct LevelRow {
    int32_t bonus;
    int32_t floorStep;  // level 1 has the fixed floor 100; later floors are carried + step
    int32_t mineChance;
    int32_t wandererSpread, wandererBase;
    int32_t chaserSpread, chaserBase;
    int32_t gunnerSpread, gunnerBase;
    int32_t shellChance, bomberChance;
};

const LevelRow levelTable[LastLevel] = {
    {5000, 100, 10, 10, 20, -1, Unset, -1, Unset, -1, -1},
    {10000, 500, 15, 20, 20, 10, 20, -1, Unset, -1, -1},
    {15000, 1000, 15, 30, 20, 20, 10, 5, 1, -1, -1},
    {20000, 2000, 15, 30, 20, 20, 10, 5, 5, 5, -1},
    {30000, 3000, 20, 30, 20, 20, 10, 20, 5, 5, 1},
};

void setUnlessUnset(int32_t& field, int32_t value)
{
    if (value != Unset) field = value;
}

}  // namespace

void applyLevelSettings(int level, int32_t carried)
{
    const LevelRow& row = levelTable[level - 1];
    LevelSettings& s = bf.settings;
    s.bonus = row.bonus;
    s.scoreFloor = level == 1 ? row.floorStep : wrapAdd(carried, row.floorStep);
    s.mineChance = row.mineChance;
    s.wandererSpread = row.wandererSpread;
    setUnlessUnset(s.wandererBase, row.wandererBase);
    s.chaserSpread = row.chaserSpread;
    setUnlessUnset(s.chaserBase, row.chaserBase);
    s.gunnerSpread = row.gunnerSpread;
    setUnlessUnset(s.gunnerBase, row.gunnerBase);
    s.shellChance = row.shellChance;
    s.bomberChance = row.bomberChance;
}
