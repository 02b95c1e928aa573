// Explosions, fire, fragments and deaths, on small hand-made fields.
#include "battlefield/explosions.h"

#include "fixture.h"

namespace {

using Explosions = FieldTest;

int burningCells()
{
    int n = 0;
    for (const FieldCell& c : bf.field) n += c.fire > 0;
    return n;
}

// One explosion centre and what must burn round it. The two flags are for centres just off the
// field, where the only cells left to burn lie in the last column or the last row.
struct BlockCase {
    const char* name;
    int x, y;
    int cells;  // burning cells expected
    bool onlyColumn79;
    bool onlyRow24;
};

// Joins the field fixture to a parameter, so each row of the table runs as a test of its own.
struct FireBlock : FieldTest, ::testing::WithParamInterface<BlockCase> {};

TEST_P(FireBlock, IsClippedToTheFieldAndDrawsOnlyForItsCells)
{
    const BlockCase& c = GetParam();
    const uint32_t before = bf.rngState = 12345;
    // Looks ahead at the burst's first draw, then puts the state back so that explodeAt draws the
    // same n.
    const uint32_t n = randomBelow(5);
    bf.rngState = before;
    explodeAt(c.x, c.y);
    EXPECT_EQ(burningCells(), c.cells);
    // Shrapnel burst: n, n + 1 heading draws, a range draw per fragment; then one per burning cell.
    const int expected = 1 + static_cast<int>(n + 1) + static_cast<int>(bf.fragments.length()) + c.cells;
    // With n = 2, one repeated heading and a corner block this is 1 + 3 + 2 + 4 = 10 draws. A draw
    // for a cell outside the field would shift every later random number.
    EXPECT_EQ(drawsBetween(before, bf.rngState), expected);
    for (int x = 0; x < FieldWidth; ++x)
        for (int y = 0; y < FieldHeight; ++y) {
            if (!cellAt(x, y).fire) continue;
            if (c.onlyColumn79) {
                EXPECT_EQ(x, 79);
            }
            if (c.onlyRow24) {
                EXPECT_EQ(y, 24);
            }
        }
    // Fragments start at the centre itself, even when it lies off the field, as at (80, 10).
    for (size_t i = 0; i < bf.fragments.length(); ++i) {
        EXPECT_EQ(bf.fragments[i].x, c.x);
        EXPECT_EQ(bf.fragments[i].y, c.y);
        EXPECT_EQ(bf.fragments[i].kind, Shrapnel);
    }
}

// The counts are what is left of a 3 by 3 block after clipping. Centre (80, 24) covers columns 79
// to 81 and rows 23 to 25, which leaves column 79 in rows 23 and 24: 2 cells.
const BlockCase blockCases[] = {
    {"TopLeftCorner", 0, 0, 4, false, false},        {"Middle", 40, 12, 9, false, false},
    {"BottomRightCorner", 79, 24, 4, false, false},  {"JustRightOfTheField", 80, 10, 3, true, false},
    {"RightOfTheLastRow", 80, 24, 2, true, false},   {"JustBelowTheField", 40, 25, 3, false, true},
    {"TwoRightOfTheField", 81, 10, 0, false, false}, {"TwoLeftOfTheField", -2, 5, 0, false, false},
};
INSTANTIATE_TEST_SUITE_P(Centres, FireBlock, ::testing::ValuesIn(blockCases), RowName());

TEST_F(Explosions, ClearsOnlyTheCentreMineAndReplacesFire)
{
    cellAt(10, 10).mine = 1;
    cellAt(11, 10).mine = 1;
    cellAt(9, 9).fire = 3;
    // Each pair is a draw's bound and the result wanted from it. Here n = 0 gives one attempt,
    // then heading 2, then a range of 5 + 0, then fire 1 + 0 for (9, 9), the first cell of the
    // block.
    bf.rngState = stateGiving({{5, 0}, {8, 2}, {3, 0}, {3, 0}});  // one fragment; the first cell gets fire 1
    explodeAt(10, 10);
    EXPECT_EQ(cellAt(10, 10).mine, 0);
    EXPECT_EQ(cellAt(11, 10).mine, 1);
    EXPECT_EQ(cellAt(9, 9).fire, 1) << "a new explosion may lower a fire of 3";
    ASSERT_EQ(bf.fragments.length(), 1u);
    EXPECT_EQ(bf.fragments[0].heading, 2);
    EXPECT_EQ(bf.fragments[0].range, 5);
}

TEST_F(Explosions, ScatterMakesPairwiseDifferentHeadingsAndWastesRepeats)
{
    // n = 4: five attempts, all heading 6: exactly one fragment.
    bf.rngState = stateGiving({{5, 4}, {8, 6}, {2, 0}, {8, 6}, {8, 6}, {8, 6}, {8, 6}});
    scatterFragments(3, 3, Gore);
    ASSERT_EQ(bf.fragments.length(), 1u);
    EXPECT_EQ(bf.fragments[0].kind, Gore);
    EXPECT_EQ(bf.fragments[0].range, 1);
}

TEST_F(Explosions, SecondSoldierOnOneBurningCellIsSkippedInThatCall)
{
    addSoldier(Wanderer, 5, 5);
    addSoldier(Wanderer, 5, 5);
    addSoldier(Wanderer, 6, 6);
    cellAt(5, 5).fire = 2;
    burnCell(5, 5);
    // One of the two soldiers on (5, 5) dies and the other stays, now first in the list; the one
    // on (6, 6) is untouched because only (5, 5) was burnt.
    ASSERT_EQ(bf.soldiers.length(), 2u);
    EXPECT_EQ(bf.soldiers[0].x, 5);
    EXPECT_EQ(cellAt(5, 5).blood, 1);
    EXPECT_EQ(cellAt(5, 5).fire, 1);
    // The number of gore fragments is random, but the first heading tried can't be a repeat, so
    // there is at least one.
    EXPECT_GE(bf.fragments.length(), 1u);
    EXPECT_EQ(bf.deathCountdown, 0) << "only the player's death starts the countdown";
}

TEST_F(Explosions, MineInTheBurnPassCountsItsNewFireDownAtOnce)
{
    cellAt(20, 10).mine = 1;
    cellAt(20, 10).fire = 1;
    // The mine's one chance comes good; the burst has one fragment; the centre, fifth in block
    // order, gets fire 1 and goes out in this same call; the scorch draw is 0.
    const uint32_t any = AnyDraw;
    // In order: the mine's chance, the burst's count, heading and range, nine fire draws in block
    // order, and the scorch draw. Results that don't matter to the test are left open.
    bf.rngState = stateGiving({{10, 0},
                               {5, 0},
                               {8, 1},
                               {3, any},
                               {3, any},
                               {3, any},
                               {3, any},
                               {3, any},
                               {3, 0},
                               {3, any},
                               {3, any},
                               {3, any},
                               {3, any},
                               {2, 0}});
    burnCell(20, 10);
    EXPECT_EQ(cellAt(20, 10).mine, 0);
    EXPECT_EQ(cellAt(20, 10).fire, 0);
    EXPECT_EQ(cellAt(20, 10).scorch, 1);
    // The neighbour keeps its new fire, since burnCell ran for the centre alone.
    EXPECT_GT(cellAt(21, 11).fire, 0);
}

TEST_F(Explosions, MineOnFireOneGetsExactlyOneChance)
{
    cellAt(20, 10).mine = 1;
    cellAt(20, 10).fire = 1;
    // A 3 out of 10 leaves the mine whole, and a 1 out of 2 leaves no scorch as the fire goes out.
    bf.rngState = stateGiving({{10, 3}, {2, 1}});
    const uint32_t before = bf.rngState;
    burnCell(20, 10);
    burnCell(20, 10);  // out: no draw
    EXPECT_EQ(cellAt(20, 10).mine, 1);
    EXPECT_EQ(cellAt(20, 10).scorch, 0);
    EXPECT_EQ(drawsBetween(before, bf.rngState), 2);
}

TEST_F(Explosions, SteppingOntoAMineKillsInTheSameFramesPasses)
{
    addSoldier(Player, 10, 10);
    addSoldier(Wanderer, 11, 11);
    addSoldier(Wanderer, 12, 12);  // outside the block
    cellAt(10, 10).mine = 1;
    // Sets the mine off under soldier 0, the player; the deaths come only from the burn pass
    // below, which must therefore follow it.
    checkMine(0);
    EXPECT_EQ(bf.soldiers.length(), 3u) << "the mine pass kills nobody itself";
    // Every cell of the block has fire of at least 1 by now, so one pass over the field reaches
    // both soldiers inside it. Fragments are not updated here, so none can hit the soldier at (12,
    // 12).
    for (int x = 0; x < FieldWidth; ++x)
        for (int y = 0; y < FieldHeight; ++y) burnCell(x, y);
    ASSERT_EQ(bf.soldiers.length(), 1u);
    EXPECT_EQ(bf.soldiers[0].x, 12);
    EXPECT_EQ(bf.deathCountdown, 1);
    EXPECT_EQ(cellAt(10, 10).blood, 1);
    EXPECT_EQ(cellAt(11, 11).blood, 1);
    EXPECT_EQ(cellAt(10, 10).mine, 0);
}

TEST_F(Explosions, BulletOnItsTargetKillsBeforeItMoves)
{
    addSoldier(Player, 11, 10);
    spawnFragment(11, 10, Bullet, Right);
    const uint32_t before = bf.rngState;
    // Tick 0 is one on which fragments move, so a hit checked after the move would look at (12,
    // 10) and miss.
    bf.tick = 0;
    updateFragment(0);
    EXPECT_EQ(bf.soldiers.length(), 0u);
    EXPECT_EQ(bf.fragments.length(), 0u);
    EXPECT_EQ(cellAt(11, 10).body, 1);
    EXPECT_EQ(bf.deathCountdown, 1);
    EXPECT_EQ(bf.rngState, before) << "a bullet hit draws nothing";
}

TEST_F(Explosions, HitsTakeTheFirstSoldierOnTheCellOnly)
{
    addSoldier(Wanderer, 7, 7);
    addSoldier(Chaser, 7, 7);
    spawnFragment(7, 7, Bullet, Up);
    updateFragment(0);
    ASSERT_EQ(bf.soldiers.length(), 1u);
    // The wanderer was added first and is the one taken.
    EXPECT_EQ(bf.soldiers[0].kind, Chaser);
}

TEST_F(Explosions, GoreThatDrawsZeroVanishesAndSparesTheSoldier)
{
    addSoldier(Wanderer, 7, 7);
    bf.fragments.append(Fragment{Gore, 7, 7, Up, 2});
    // Gore on a soldier's cell draws below 2, and a 0 uses up the fragment without a kill.
    bf.rngState = stateGiving({{2, 0}});
    updateFragment(0);
    EXPECT_EQ(bf.soldiers.length(), 1u);
    EXPECT_EQ(bf.fragments.length(), 0u);
    EXPECT_EQ(cellAt(7, 7).body, 0);
}

TEST_F(Explosions, ShrapnelBlastDeathAppendsGoreBehindAndRemovesItself)
{
    addSoldier(Wanderer, 7, 7);
    bf.fragments.append(Fragment{Shrapnel, 7, 7, Up, 4});
    bf.fragments.append(Fragment{Bullet, 30, 3, Down, -1});
    // The first draw, 0, makes it a blast death. The gore burst then has n = 1, so two attempts:
    // heading 0 with range 1 and heading 1 with range 2.
    bf.rngState = stateGiving({{2, 0}, {5, 1}, {8, 0}, {2, 0}, {8, 1}, {2, 1}});
    updateFragment(0);
    EXPECT_EQ(bf.soldiers.length(), 0u);
    // Two fragments plus two of gore, less the shrapnel, is three. The bullet moving to the front
    // shows that removal keeps the order of the rest.
    ASSERT_EQ(bf.fragments.length(), 3u);
    EXPECT_EQ(bf.fragments[0].kind, Bullet);
    EXPECT_EQ(bf.fragments[1].kind, Gore);
    EXPECT_EQ(bf.fragments[2].kind, Gore);
    EXPECT_EQ(cellAt(7, 7).blood, 1);
}

TEST_F(Explosions, ShrapnelOfRangeSevenFliesSevenTicksThenRests)
{
    bf.fragments.append(Fragment{Shrapnel, 20, 12, Right, 7});
    int frames = 0;
    // The limit of 200 ends the loop should the fragment never be removed.
    for (; bf.fragments.length() > 0 && frames < 200; ++frames) {
        bf.tick = static_cast<int16_t>(frames % 15);
        updateFragment(0);
    }
    // Seven moves on the world ticks of frames 0, 15, ..., 90, then removed in the next frame.
    EXPECT_EQ(frames, 92);
    for (int x = 0; x < FieldWidth; ++x)
        if (x != 27) {
            EXPECT_EQ(cellAt(x, 12).scorch + cellAt(x, 12).blood, 0) << "marks only where it rests";
        }
}

TEST_F(Explosions, FragmentsCrossMinesAndLeaveTheFieldWithoutAMark)
{
    cellAt(1, 5).mine = 1;
    bf.fragments.append(Fragment{Bullet, 1, 5, Left, -1});
    // The tick stays 0 for both updates, so each one moves the bullet a cell.
    bf.tick = 0;
    updateFragment(0);  // (0, 5)
    EXPECT_EQ(cellAt(1, 5).mine, 1);
    EXPECT_EQ(cellAt(1, 5).fire, 0);
    updateFragment(0);  // off the field: removed in the move's update
    EXPECT_EQ(bf.fragments.length(), 0u);
    // Mines are left out of the sum because the one at (1, 5) is still there.
    for (const FieldCell& c : bf.field) EXPECT_EQ(c.scorch + c.blood + c.fire + c.body, 0);
}

}  // namespace
