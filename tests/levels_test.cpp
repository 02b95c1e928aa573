// The level table: each level's settings, and the floor carried from the level before.
#include <gtest/gtest.h>

#include "battlefield/battlefield.h"
#include "battlefield/levels.h"

namespace {

// Applies the settings of levels 1 to 5 in turn, each with a carried score, and checks the bonus,
// score floor and chances they leave in the shared bf.settings.
TEST(LevelTable, FloorsAndBonuses)
{
    // From level 2 the floor is the carried value plus a level's own amount: 4000 gives 4500, 1
    // gives 3001.
    struct Case {
        int level;
        int32_t carried, bonus, floor, mines, shell, bomber;
    } cases[] = {
        {1, 777, 5000, 100, 10, -1, -1},   {2, 4000, 10000, 4500, 15, -1, -1},
        {3, 100, 15000, 1100, 15, -1, -1}, {4, 20000, 20000, 22000, 15, 5, -1},
        {5, 1, 30000, 3001, 20, 5, 1},
    };
    for (const Case& c : cases) {
        applyLevelSettings(c.level, c.carried);
        EXPECT_EQ(bf.settings.bonus, c.bonus) << c.level;
        EXPECT_EQ(bf.settings.scoreFloor, c.floor) << c.level;
        EXPECT_EQ(bf.settings.mineChance, c.mines) << c.level;
        EXPECT_EQ(bf.settings.shellChance, c.shell) << c.level;
        EXPECT_EQ(bf.settings.bomberChance, c.bomber) << c.level;
    }
}

}  // namespace
