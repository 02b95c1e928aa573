// Shells, bombers and bombs: launch values, flight on world ticks, bursts and the pass order.
#include "battlefield/airborne.h"

#include "fixture.h"

namespace {

using Sky = FieldTest;

// The length is read again before each step, so an object appended during the pass, such as a bomb
// just dropped, is still updated in it. Removing object i moves the next one into slot i, and the
// walk then goes on to i + 1 without it.
void airbornePass()
{
    for (size_t i = 0; i < bf.airborne.length(); ++i) updateAirborne(i);
}

// Counts the cells of column x with fire left, over the field's rows only, so a burst that reaches
// past the top or bottom edge counts for less.
int burningIn(int x)
{
    int n = 0;
    for (int y = 0; y < FieldHeight; ++y) n += cellAt(x, y).fire > 0;
    return n;
}

TEST_F(Sky, LaunchValuesComeFromTheirDrawsInOrder)
{
    // Each pair is a draw's bound and the result it must give. The shell takes three: column 80 +
    // 5 = 85, row 5 + 0 = 5, limit 5 + 29 = 34. The bomber takes one, row 1 + 20 = 21; its column
    // 73 and limit 4 are not drawn.
    bf.rngState = stateGiving({{6, 5}, {20, 0}, {30, 29}, {21, 20}});
    spawnShell();
    spawnBomber();
    ASSERT_EQ(bf.airborne.length(), 2u);
    const Airborne& s = bf.airborne[0];
    EXPECT_EQ(s.kind, Shell);
    EXPECT_EQ(s.x, 85);
    EXPECT_EQ(s.y, 5);
    EXPECT_EQ(s.originY, 5);
    EXPECT_EQ(s.limit, 34);
    EXPECT_EQ(s.steps, 0);
    const Airborne& b = bf.airborne[1];
    EXPECT_EQ(b.kind, Bomber);
    EXPECT_EQ(b.x, 73);
    EXPECT_EQ(b.y, 21);
    EXPECT_EQ(b.limit, 4);
}

struct BurstCase {
    const char* name;
    int x, y, column79Fires;
};

struct ShellBurstingAtLaunch : FieldTest, ::testing::WithParamInterface<BurstCase> {};

TEST_P(ShellBurstingAtLaunch, BurnsOnlyColumn79AndOnlyFromColumn80)
{
    const BurstCase& c = GetParam();
    spawnAirborne(Shell, c.x, c.y, 7);
    bf.tick = 6;  // the shell's first update is no world tick
    airbornePass();
    EXPECT_EQ(bf.airborne.length(), 0u);
    EXPECT_EQ(burningIn(79), c.column79Fires);
    // The whole field has to show the same count as column 79, which proves that nothing burns
    // anywhere else.
    int total = 0;
    for (const FieldCell& cell : bf.field) total += cell.fire > 0;
    EXPECT_EQ(total, c.column79Fires);
}

// A burst covers its cell and the eight around it. From column 80, row 10 it reaches rows 9 to 11
// of column 79, three cells; from row 24 only rows 23 and 24, since there is no row 25. From
// column 81 on it no longer touches the field.
const BurstCase burstCases[] = {
    {"Column80", 80, 10, 3},
    {"Column80Row24", 80, 24, 2},
    {"Column81", 81, 10, 0},
    {"Column85", 85, 5, 0},
};
INSTANTIATE_TEST_SUITE_P(LaunchPoints, ShellBurstingAtLaunch, ::testing::ValuesIn(burstCases), RowName());

struct ArcCase {
    const char* name;
    int x, y, limit, topX, topY, landX;
};

struct ShellArc : FieldTest, ::testing::WithParamInterface<ArcCase> {};

// The shell goes one column left on each move, one row up for the first limit moves and one row
// down for as many after them. From (85, 5) with limit 34 the top is (51, -29) and the landing
// (17, 5), after 68 moves.
TEST_P(ShellArc, ClimbsThenComesDownAsManyMovesOnItsLaunchRow)
{
    const ArcCase& c = GetParam();
    spawnAirborne(Shell, c.x, c.y, c.limit);
    int moves = 0;
    bool sawTop = false;
    // The shell moves only where tick is 0, one frame in 15. The longest flight needs 68 such
    // frames, the last being frame 1005, so the bound of 2000 only stops a shell that never lands.
    for (int frame = 0; bf.airborne.length() > 0 && frame < 2000; ++frame) {
        bf.tick = static_cast<int16_t>(frame % 15);
        if (bf.tick == 0) ++moves;
        airbornePass();
        // The pass that lands the shell empties the list, so the length is checked before the
        // first object is read.
        if (bf.airborne.length() && bf.airborne[0].x == c.topX && bf.airborne[0].y == c.topY) sawTop = true;
    }
    EXPECT_TRUE(sawTop);
    EXPECT_EQ(moves, 2 * c.limit);
    EXPECT_GT(cellAt(c.landX, c.y).fire, 0);
    EXPECT_EQ(burningIn(c.landX), c.y == 24 ? 2 : 3) << "no row below the field";
}

const ArcCase arcCases[] = {
    {"HighestFromColumn85", 85, 5, 34, 51, -29, 17},
    {"LowestFromColumn80", 80, 24, 5, 75, 19, 70},
};
INSTANTIATE_TEST_SUITE_P(Flights, ShellArc, ::testing::ValuesIn(arcCases), RowName());

TEST_F(Sky, LandingOnAMineClearsItWithoutASecondExplosion)
{
    cellAt(30, 10).mine = 1;
    // With steps already at its limit of 4 the bomb bursts where it is on this world tick, without
    // falling further.
    bf.airborne.append(Airborne{Bomb, 0, 30, 10, 4, 4});
    bf.tick = 0;
    airbornePass();
    EXPECT_EQ(cellAt(30, 10).mine, 0);
    const size_t shrapnel = bf.fragments.length();
    EXPECT_GE(shrapnel, 1u);
    EXPECT_LE(shrapnel, 5u);
}

TEST_F(Sky, BombFallsInTheFrameItIsDroppedAndBurstsFourTicksLater)
{
    spawnAirborne(Bomber, 20, 8, 4);
    bf.tick = 0;
    // A 0 drawn below 5 makes the bomber drop. The bomb is appended behind the bomber, so the same
    // pass reaches it and takes it from row 8 to row 9.
    bf.rngState = stateGiving({{5, 0}});
    airbornePass();
    ASSERT_EQ(bf.airborne.length(), 2u);
    const Airborne& bomb = bf.airborne[1];
    EXPECT_EQ(bomb.kind, Bomb);
    EXPECT_EQ(bomb.x, 19);
    EXPECT_EQ(bomb.y, 9) << "first fall in the same pass";
    EXPECT_EQ(bomb.steps, 1);

    bf.airborne.removeAt(0);  // leave the bomb alone
    int frames = 0;
    for (int frame = 1; bf.airborne.length() > 0 && frame < 200; ++frame, ++frames) {
        bf.tick = static_cast<int16_t>(frame % 15);
        airbornePass();
    }
    // The bomb falls at frames 15, 30 and 45 to rows 10, 11 and 12, which brings steps to 4; the
    // next world tick, at frame 60, bursts it.
    EXPECT_EQ(frames, 60);
    EXPECT_GT(cellAt(19, 12).fire, 0);
}

TEST_F(Sky, BomberFromRow21DropsABombThatBurnsOnlyRow24)
{
    // Row 25 is where a bomb dropped from row 21 ends after four falls, one below the field. Of
    // its burst's three rows only row 24 exists, hence three burning cells.
    bf.airborne.append(Airborne{Bomb, 0, 40, 25, 4, 4});
    bf.tick = 0;
    airbornePass();
    EXPECT_EQ(burningIn(39) + burningIn(40) + burningIn(41), 3);
    EXPECT_GT(cellAt(40, 24).fire, 0);
}

TEST_F(Sky, BomberCrossesIn70WorldTicksAndNeverDropsInColumn73)
{
    spawnAirborne(Bomber, 73, 3, 4);
    int ticks = 0;
    int minDrop = 99, maxDrop = -1;
    while (bf.airborne.length() > 0 && ticks < 200) {
        // Tick 0 on each pass makes each one a world tick, so the loop counts the bomber's moves
        // directly.
        bf.tick = 0;
        ++ticks;
        airbornePass();
        for (size_t i = 0; i < bf.airborne.length(); ++i) {
            Airborne& o = bf.airborne[i];
            if (o.kind != Bomb) continue;
            // A bomb has fallen once by the end of the pass that dropped it, so steps of 1 marks a
            // new one, still in its drop column.
            if (o.steps == 1) {
                minDrop = std::min(minDrop, static_cast<int>(o.x));
                maxDrop = std::max(maxDrop, static_cast<int>(o.x));
            }
        }
        // Keep only the bomber so that the count is its own.
        for (size_t i = bf.airborne.length(); i-- > 0;)
            if (bf.airborne[i].kind == Bomb) bf.airborne.removeAt(i);
    }
    // The first tick takes the bomber from column 73 to 72, the 69th to column 4, and the 70th
    // removes it. Drops can therefore come only from columns 72 to 4.
    EXPECT_EQ(ticks, 70);
    EXPECT_LE(maxDrop, 72);
    EXPECT_GE(minDrop, 4);
}

TEST_F(Sky, ObjectMovingIntoAFreedSlotMissesThatPass)
{
    bf.airborne.append(Airborne{Bomb, 0, 30, 10, 4, 4});  // bursts now
    bf.airborne.append(Airborne{Bomb, 0, 50, 10, 4, 0});
    bf.tick = 0;
    airbornePass();
    // The first bomb's removal puts the second in slot 0 while the walk goes on to slot 1, past
    // the end, so the second neither falls nor counts a step.
    ASSERT_EQ(bf.airborne.length(), 1u);
    EXPECT_EQ(bf.airborne[0].y, 10) << "skipped after the removal";
    EXPECT_EQ(bf.airborne[0].steps, 0);
}

}  // namespace
