// Level generation: mines, the player's cell, soldier counts and order, marks wiped or kept.
#include "battlefield/generate.h"

#include "battlefield/levels.h"
#include "fixture.h"

namespace {

using Generation = FieldTest;

TEST_F(Generation, FieldAndSoldiersOverManySeeds)
{
    struct Range {
        int lo, hi;
    };
    // Indexed by level, then by k for the kind Wanderer + k; row 0 only fills a place, since the
    // loop starts at level 1.
    const Range counts[6][3] = {{},
                                {{20, 29}, {0, 0}, {0, 0}},
                                {{20, 39}, {20, 29}, {0, 0}},
                                {{20, 49}, {10, 29}, {1, 5}},
                                {{20, 49}, {10, 29}, {5, 9}},
                                {{20, 49}, {10, 29}, {5, 24}}};
    for (int level = 1; level <= 5; ++level) {
        long mines = 0;
        const int seeds = 40;
        for (uint32_t seed = 0; seed < seeds; ++seed) {
            resetBattlefield();
            cellAt(33, 7).body = 1;
            cellAt(5, 5) = FieldCell{1, 1, 1, 3, 0};
            applyLevelSettings(level, 0);
            bf.rngState = seed * 7919u;
            generateLevel();
            EXPECT_EQ(cellAt(33, 7).body, 1) << "body marks stay";
            for (int x = 0; x < FieldWidth; ++x)
                for (int y = 0; y < FieldHeight; ++y) {
                    const FieldCell& c = cellAt(x, y);
                    EXPECT_EQ(c.scorch | c.blood | c.fire, 0);
                    if (x == GoalColumn) {
                        EXPECT_EQ(c.mine, 0);
                    }
                    mines += c.mine;
                }
            ASSERT_GE(bf.soldiers.length(), 1u);
            EXPECT_EQ(bf.soldiers[0].kind, Player);
            EXPECT_EQ(bf.soldiers[0].x, 0);
            EXPECT_EQ(cellAt(0, bf.soldiers[0].y).mine, 0);
            int n[5] = {};
            int lastKind = Player;
            for (size_t i = 1; i < bf.soldiers.length(); ++i) {
                const Soldier& s = bf.soldiers[i];
                // This comparison and the counters in n rely on the soldier kinds being numbered
                // in this order, with the two kinds after Wanderer directly following it and all
                // of them below 5, the size of n.
                EXPECT_GE(s.kind, lastKind) << "player, wanderers, chasers, gunners";
                lastKind = s.kind;
                EXPECT_EQ(cellAt(s.x, s.y).mine, 0);
                ++n[s.kind];
            }
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(n[Wanderer + k], counts[level][k].lo) << "level " << level;
                EXPECT_LE(n[Wanderer + k], counts[level][k].hi) << "level " << level;
            }
        }
        // 1975 is 79 columns of 25 rows, the field without its goal column, so 40 seeds give
        // 79,000 cells. The player's cell never has a mine, which touches at most 40 of these, far
        // inside the tolerance of 0.02.
        const double share = static_cast<double>(mines) / (seeds * 1975.0);
        const double chance = bf.settings.mineChance / 100.0;
        EXPECT_NEAR(share, chance, 0.02) << "level " << level;
    }
}

TEST_F(Generation, SameDrawsForTheMinesWhateverTheChance)
{
    // With no soldiers and no mine on column 0 either way, the state after generation tells the
    // draws apart only by the mine step and the player's row.
    for (int32_t chance : {0, 1}) {
        bf.settings = LevelSettings{};
        bf.settings.mineChance = chance;
        bf.settings.wandererSpread = bf.settings.chaserSpread = bf.settings.gunnerSpread = -1;
        bf.soldiers.clear();
        const uint32_t before = bf.rngState = 31337;
        generateLevel();
        bool column0Mined = false;
        for (int y = 0; y < FieldHeight; ++y) column0Mined |= cellAt(0, y).mine != 0;
        if (!column0Mined) {
            // 1976 draws are one for each of the 1975 cells left of the goal column and one for
            // the player's row. A chance of 0 still draws for each cell, so changing the chance
            // does not shift the draws that follow.
            EXPECT_EQ(drawsBetween(before, bf.rngState), 1976) << chance;
        }
        EXPECT_EQ(bf.soldiers.length(), 1u) << "a spread of -1 places none";
    }
}

TEST_F(Generation, CountLoopDrawsTheBoundOnceMoreAfterTheLast)
{
    bf.settings = LevelSettings{};
    bf.settings.mineChance = 0;
    bf.settings.wandererSpread = 1;  // bound always 3
    bf.settings.wandererBase = 3;
    bf.settings.chaserSpread = bf.settings.gunnerSpread = -1;
    const uint32_t before = bf.rngState = 5;
    generateLevel();
    EXPECT_EQ(bf.soldiers.length(), 4u);
    // The bound is drawn anew at each test of the loop: counts 0, 1 and 2 pass below 3, and the
    // fourth draw ends it. Each wanderer takes two draws for its place, giving 1975 + 1 + 4 + 6 =
    // 1986, with none for the two kinds whose spread is -1.
    EXPECT_EQ(drawsBetween(before, bf.rngState), 1975 + 1 + 4 + 3 * 2);
}

TEST_F(Generation, FullyMinedColumnZeroStillPlacesThePlayer)
{
    bf.settings = LevelSettings{};
    bf.settings.mineChance = 100;
    bf.settings.wandererSpread = 10;
    bf.settings.wandererBase = 20;
    bf.settings.chaserSpread = bf.settings.gunnerSpread = -1;
    generateLevel();
    ASSERT_GE(bf.soldiers.length(), 21u);
    EXPECT_EQ(cellAt(0, bf.soldiers[0].y).mine, 0);
    // With a mine chance of 100, each cell left of the goal column is mined except the player's,
    // and wanderers land only on unmined cells, which leaves them the goal column.
    for (size_t i = 1; i < bf.soldiers.length(); ++i) EXPECT_EQ(bf.soldiers[i].x, GoalColumn);
}

}  // namespace
