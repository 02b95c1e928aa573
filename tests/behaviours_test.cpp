// Soldier turns: wanderers, the chase's sweeps and gunners' aim.
#include "battlefield/behaviours.h"

#include "fixture.h"

namespace {

using Behaviours = FieldTest;

// An unchanged generator state shows that the player's turn takes no draw; one extra draw would
// shift the result of each draw after it.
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
    // Tries all eight directions from the same corner. The soldier is put back first because the
    // turn before may have moved it; the draws are 0 of 2, which lets it act, and then the
    // direction d.
    for (uint32_t d = 0; d < 8; ++d) {
        bf.soldiers[1].x = 0;
        bf.soldiers[1].y = 0;
        bf.rngState = stateGiving({{2, 0}, {8, d}});
        runBehaviour(1);
        moved += bf.soldiers[1].x != 0 || bf.soldiers[1].y != 0;
    }
    EXPECT_EQ(moved, 3);  // right, down, down-right
}

// The horizontal and vertical steps are drawn apart, and one turn may take both: from (10, 10)
// left to (9, 10), then up to (9, 9).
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
    // chase is called directly, so there is no draw for the turn itself. The five are one to
    // pursue, three sweeps that decline the step up and a fourth that tries it; the column tests
    // draw nothing while the columns are equal.
    const uint32_t before = bf.rngState;
    chase(1);
    EXPECT_EQ(bf.soldiers[1].y, 10);
    EXPECT_EQ(drawsBetween(before, bf.rngState), 5);
}

// With row and column both equal no step can be attempted, so chase must return after the pursue
// draw alone instead of sweeping on.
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

// The target stands at px, py and the gunner at gx, gy. The bullet is expected at bx, by with the
// given heading; these three are not looked at when fires is false.
struct AimCase {
    const char* name;
    int px, py, gx, gy;
    bool fires;
    int bx, by, heading;
};

struct GunnerAim : FieldTest, ::testing::WithParamInterface<AimCase> {};

TEST_P(GunnerAim, FiresAlongALineToItsTargetAndDrawsNothing)
{
    const AimCase& c = GetParam();
    addSoldier(Player, c.px, c.py);
    addSoldier(Gunner, c.gx, c.gy);
    // Sets the state and keeps a copy in one go, so that the check below sees any draw made by
    // aiming.
    const uint32_t before = bf.rngState = 99;
    aimAndFire(1);
    EXPECT_EQ(bf.rngState, before) << "aiming draws nothing";
    ASSERT_EQ(bf.fragments.length(), c.fires ? 1u : 0u);
    // Without a shot there is no fragment 0 to look at.
    if (!c.fires) return;
    EXPECT_EQ(bf.fragments[0].kind, Bullet);
    EXPECT_EQ(bf.fragments[0].x, c.bx);
    EXPECT_EQ(bf.fragments[0].y, c.by);
    EXPECT_EQ(bf.fragments[0].heading, c.heading);
    EXPECT_EQ(bf.fragments[0].range, -1);
}

// Named by where the target stands as the Gunner sees it.
const AimCase aimCases[] = {
    {"TargetLeft30ColumnsAway", 10, 10, 40, 10, true, 39, 10, Left},
    {"TargetBelow", 10, 10, 10, 3, true, 10, 4, Down},
    {"TargetAbove", 10, 10, 10, 20, true, 10, 19, Up},
    {"TargetRight", 10, 10, 5, 10, true, 6, 10, Right},
    {"TargetUpLeft", 10, 10, 13, 13, true, 12, 12, UpLeft},
    {"TargetUpRight", 10, 10, 7, 13, true, 8, 12, UpRight},
    {"TargetDownRight", 10, 10, 7, 7, true, 8, 8, DownRight},
    {"TargetDownLeft", 10, 10, 13, 7, true, 12, 8, DownLeft},
    {"NotLinedUp", 10, 10, 12, 11, false, 0, 0, 0},  // two right, one below
    {"OnTheTargetsCell", 10, 10, 10, 10, false, 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Lines, GunnerAim, ::testing::ValuesIn(aimCases), RowName());

// Where the Gunner stands, next to its target at (10, 10).
struct NeighbourCase {
    const char* name;
    // The gunner's offset from its target, so the row named Up has it one row above, shooting
    // down.
    int dx, dy;
};

// A bullet starts one cell from the gunner towards the target. At a distance of one that is the
// target's own cell: from (9, 9) the shot appears at (10, 10).
struct GunnerNextToItsTarget : FieldTest, ::testing::WithParamInterface<NeighbourCase> {};

TEST_P(GunnerNextToItsTarget, FiresOntoTheTargetsCell)
{
    const NeighbourCase& c = GetParam();
    addSoldier(Player, 10, 10);
    addSoldier(Gunner, 10 + c.dx, 10 + c.dy);
    aimAndFire(1);
    ASSERT_EQ(bf.fragments.length(), 1u);
    EXPECT_EQ(bf.fragments[0].x, 10);
    EXPECT_EQ(bf.fragments[0].y, 10);
}

// All eight offsets around the target; (0, 0) is left out because a gunner on its target's cell
// does not fire.
const NeighbourCase neighbourCases[] = {
    {"UpLeft", -1, -1}, {"Left", -1, 0},    {"DownLeft", -1, 1}, {"Up", 0, -1},
    {"Down", 0, 1},     {"UpRight", 1, -1}, {"Right", 1, 0},     {"DownRight", 1, 1},
};
INSTANTIATE_TEST_SUITE_P(Neighbours, GunnerNextToItsTarget, ::testing::ValuesIn(neighbourCases), RowName());

TEST_F(Behaviours, GunnerAimsBelow75AndStepsOtherwise)
{
    addSoldier(Player, 10, 10);
    addSoldier(Gunner, 10, 20);
    // A draw of 74 out of 100 is the last that aims, and the target in the same column makes the
    // aim a shot. A draw of 75 is the first that steps instead: direction 1 is up, from row 20 to
    // 19, and the bullet count stays at one.
    bf.rngState = stateGiving({{2, 0}, {100, 74}});
    runBehaviour(1);
    EXPECT_EQ(bf.fragments.length(), 1u);
    bf.rngState = stateGiving({{2, 0}, {100, 75}, {8, 1}});
    runBehaviour(1);
    EXPECT_EQ(bf.fragments.length(), 1u);
    EXPECT_EQ(bf.soldiers[1].y, 19);
}

}  // namespace
