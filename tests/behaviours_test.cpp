// Soldier turns: wanderers, the chase's sweeps, gunners' aim, and the soldier step rules.
#include "battlefield/behaviours.h"

#include "battlefield/keys.h"
#include "fixture.h"

namespace {

using Behaviours = FieldTest;

TEST_F(Behaviours, PlayerTurnDrawsNothing)
{
    addSoldier(Player, 4, 4);
    bf.rngState = 777;
    runBehaviour(0);
    EXPECT_EQ(bf.rngState, 777u);
    EXPECT_EQ(bf.soldiers[0].x, 4);
}

TEST_F(Behaviours, WandererInACornerHasThreeOpenDirections)
{
    addSoldier(Player, 40, 12);
    addSoldier(Wanderer, 0, 0);
    int moved = 0;
    for (uint32_t d = 0; d < 8; ++d) {
        bf.soldiers[1].x = 0;
        bf.soldiers[1].y = 0;
        bf.rngState = stateGiving({{2, 0}, {8, d}});
        runBehaviour(1);
        moved += bf.soldiers[1].x != 0 || bf.soldiers[1].y != 0;
    }
    EXPECT_EQ(moved, 3);  // right, down, down-right
}

TEST_F(Behaviours, ChaserBelowRightStepsLeftThenUpInOneTurn)
{
    addSoldier(Player, 5, 5);
    addSoldier(Chaser, 10, 10);
    bf.rngState = stateGiving({{2, 0}, {2, 1}, {2, 0}, {2, 0}});  // turn, pursue, left, up
    runBehaviour(1);
    EXPECT_EQ(bf.soldiers[1].x, 9);
    EXPECT_EQ(bf.soldiers[1].y, 9);
}

TEST_F(Behaviours, ChaserKeepsSweepingUntilAStepIsAttempted)
{
    addSoldier(Player, 10, 5);
    addSoldier(Chaser, 10, 10);   // same column: only the vertical tests apply
    addSoldier(Wanderer, 10, 9);  // blocks the only step
    // Pursue; three sweeps draw 1 on the up test, the fourth draws 0: the blocked step ends the turn.
    bf.rngState = stateGiving({{2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 0}});
    const uint32_t before = bf.rngState;
    chase(1);
    EXPECT_EQ(bf.soldiers[1].y, 10);
    EXPECT_EQ(drawsBetween(before, bf.rngState), 5);
}

TEST_F(Behaviours, ChaserOnItsTargetsCellStaysPut)
{
    addSoldier(Player, 10, 5);
    addSoldier(Chaser, 10, 5);
    bf.rngState = stateGiving({{2, 1}});
    const uint32_t before = bf.rngState;
    chase(1);
    EXPECT_EQ(drawsBetween(before, bf.rngState), 1);
    EXPECT_EQ(bf.soldiers[1].x, 10);
}

TEST_F(Behaviours, GunnerAim)
{
    struct Case {
        int px, py, gx, gy;
        bool fires;
        int bx, by, heading;
    } cases[] = {
        {10, 10, 40, 10, true, 39, 10, Left},  // same row, 30 columns away
        {10, 10, 10, 3, true, 10, 4, Down},    // same column, below
        {10, 10, 10, 20, true, 10, 19, Up},
        {10, 10, 5, 10, true, 6, 10, Right},
        {10, 10, 13, 13, true, 12, 12, UpLeft},  // diagonals
        {10, 10, 7, 13, true, 8, 12, UpRight},
        {10, 10, 7, 7, true, 8, 8, DownRight},
        {10, 10, 13, 7, true, 12, 8, DownLeft},
        {10, 10, 12, 11, false, 0, 0, 0},  // two right, one below: not lined up
        {10, 10, 10, 10, false, 0, 0, 0},  // on the target's cell
    };
    for (const Case& c : cases) {
        SetUp();
        addSoldier(Player, c.px, c.py);
        addSoldier(Gunner, c.gx, c.gy);
        const uint32_t before = bf.rngState = 99;
        aimAndFire(1);
        EXPECT_EQ(bf.rngState, before) << "aiming draws nothing";
        ASSERT_EQ(bf.fragments.length(), c.fires ? 1u : 0u) << c.gx << "," << c.gy;
        if (!c.fires) continue;
        EXPECT_EQ(bf.fragments[0].kind, Bullet);
        EXPECT_EQ(bf.fragments[0].x, c.bx);
        EXPECT_EQ(bf.fragments[0].y, c.by);
        EXPECT_EQ(bf.fragments[0].heading, c.heading);
        EXPECT_EQ(bf.fragments[0].range, -1);
    }
}

TEST_F(Behaviours, GunnerNextToItsTargetFiresOntoTheTargetsCell)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (!dx && !dy) continue;
            SetUp();
            addSoldier(Player, 10, 10);
            addSoldier(Gunner, 10 + dx, 10 + dy);
            aimAndFire(1);
            ASSERT_EQ(bf.fragments.length(), 1u);
            EXPECT_EQ(bf.fragments[0].x, 10);
            EXPECT_EQ(bf.fragments[0].y, 10);
        }
}

TEST_F(Behaviours, GunnerAimsBelow75AndStepsOtherwise)
{
    addSoldier(Player, 10, 10);
    addSoldier(Gunner, 10, 20);
    bf.rngState = stateGiving({{2, 0}, {100, 74}});
    runBehaviour(1);
    EXPECT_EQ(bf.fragments.length(), 1u);
    bf.rngState = stateGiving({{2, 0}, {100, 75}, {8, 1}});
    runBehaviour(1);
    EXPECT_EQ(bf.fragments.length(), 1u);
    EXPECT_EQ(bf.soldiers[1].y, 19);
}

TEST_F(Behaviours, StepTableWithStrictEdges)
{
    struct Case {
        int x, y;
        char key;
        int nx, ny;
    } cases[] = {
        {0, 10, '4', 0, 10},
        {0, 10, 'a', 0, 10},
        {0, 10, '7', 0, 10},
        {0, 10, 'q', 0, 10},
        {0, 10, '1', 0, 10},
        {0, 10, 'z', 0, 10},
        {5, 0, '7', 5, 0},
        {5, 0, '8', 5, 0},
        {5, 0, '9', 5, 0},
        {5, 0, 'w', 5, 0},
        {5, 24, '1', 5, 24},
        {5, 24, '2', 5, 24},
        {5, 24, 'c', 5, 24},
        {78, 3, '6', 79, 3},
        {79, 3, '6', 79, 3},
        {79, 3, 'e', 79, 3},
        {79, 3, 'c', 79, 3},
        {10, 10, '7', 9, 9},
        {10, 10, 'w', 10, 9},
        {10, 10, '9', 11, 9},
        {10, 10, 'a', 9, 10},
        {10, 10, 'd', 11, 10},
        {10, 10, 'z', 9, 11},
        {10, 10, 'x', 10, 11},
        {10, 10, '3', 11, 11},
        {10, 10, '5', 10, 10},
        {10, 10, 's', 10, 10},
        {10, 10, 'W', 10, 10},
        {10, 10, '\n', 10, 10},
        {10, 10, 27, 10, 10},
        {10, 10, static_cast<char>(0xB6), 10, 10},
    };
    for (const Case& c : cases) {
        SetUp();
        addSoldier(Player, c.x, c.y);
        stepSoldier(static_cast<uint8_t>(c.key), 0);
        EXPECT_EQ(bf.soldiers[0].x, c.nx) << c.x << "," << c.y << " key " << c.key;
        EXPECT_EQ(bf.soldiers[0].y, c.ny) << c.x << "," << c.y << " key " << c.key;
    }
}

TEST_F(Behaviours, StepOntoAnotherSoldierIsUndoneAndSharedCellsStayTogether)
{
    addSoldier(Player, 10, 10);
    addSoldier(Wanderer, 11, 10);
    stepSoldier('6', 0);
    EXPECT_EQ(bf.soldiers[0].x, 10);
    EXPECT_EQ(bf.soldiers[1].x, 11);

    bf.soldiers[1].x = 10;  // two on one cell: a no-step key leaves both
    stepSoldier('5', 0);
    EXPECT_EQ(bf.soldiers[0].x, 10);
    stepSoldier('8', 0);  // a free cell: the step stands
    EXPECT_EQ(bf.soldiers[0].y, 9);
}

TEST(KeyTranslation, TableOfCodes)
{
    struct Case {
        int code;
        uint8_t becomes;
    } cases[] = {
        {0x102, '2'}, {0x103, '8'},  {0x104, '4'}, {0x105, '6'}, {0x1C1, '7'}, {0x1C2, '8'}, {0x1C3, '9'},
        {0x1C4, '4'}, {0x1C5, '5'},  {0x1C6, '6'}, {0x1C7, '1'}, {0x1C8, '2'}, {0x1C9, '3'}, {0x1FA, '0'},
        {0x1CE, '.'}, {0x1CB, '\n'}, {0x1D1, '+'}, {0x1D0, '-'}, {0x1CF, '*'}, {0x1CA, '/'}, {'7', '7'},
        {'q', 'q'},   {27, 27},      {255, 255},   {-1, 255},    {2, '2'},     {0x11B, 27},
    };
    for (const Case& c : cases) {
        uint8_t key = static_cast<uint8_t>(c.code & 0xFF);
        translateKey(key);
        EXPECT_EQ(key, c.becomes) << std::hex << c.code;
    }
}

}  // namespace
