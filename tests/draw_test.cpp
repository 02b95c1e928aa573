// The looks and the drawing order, read back from the frame buffer; the cell index; the colour-pair
// numbering.
#include "battlefield/draw.h"

#include <initializer_list>
#include <set>

#include "console/framebuffer.h"
#include "fixture.h"

namespace {

using Drawing = FieldTest;

// Reads one cell back and compares it field by field, so a failure names both the cell and the
// attribute that differs. Bold is compared only as zero or not zero.
void expectCell(int x, int y, int glyph, int fg, int bg, int bold)
{
    const ScreenCell& c = frameCell(x, y);
    EXPECT_EQ(c.glyph, glyph) << x << "," << y;
    EXPECT_EQ(c.fg, fg) << x << "," << y;
    EXPECT_EQ(c.bg, bg) << x << "," << y;
    EXPECT_EQ(c.bold != 0, bold != 0) << x << "," << y;
}

// One row of a look table, filled by position, so its fields must stay in the order of
// expectCell's parameters.
struct CellCase {
    int x, y, glyph, fg, bg, bold;
};

void expectCells(std::initializer_list<CellCase> cases)
{
    for (const CellCase& c : cases) expectCell(c.x, c.y, c.glyph, c.fg, c.bg, c.bold);
}

TEST_F(Drawing, LooksOfEveryThing)
{
    cellAt(1, 1).mine = 1;
    cellAt(2, 1).scorch = 1;
    cellAt(3, 1).blood = 1;
    cellAt(4, 1).body = 1;
    cellAt(5, 1).fire = 2;
    bf.fragments.append(Fragment{Shrapnel, 1, 3, 0, 5});
    bf.fragments.append(Fragment{Gore, 2, 3, 0, 1});
    bf.fragments.append(Fragment{Bullet, 3, 3, 0, -1});
    addSoldier(Player, 1, 5);
    addSoldier(Wanderer, 2, 5);
    addSoldier(Chaser, 3, 5);
    addSoldier(Gunner, 4, 5);
    // The third and fourth values are the position drawn: this shell is looked for at (10, 7) and
    // the bomb below at (11, 7).
    bf.airborne.append(Airborne{Shell, 7, 10, 7, 5, 0});
    bf.airborne.append(Airborne{Bomb, 0, 11, 7, 4, 0});
    drawBattlefield();
    // Besides the things placed above, the table checks an empty cell, all zero, and the goal line
    // in column 79. The chaser and the gunner share glyph and colour, so only bold tells them
    // apart.
    expectCells({
        {0, 0, 0, 0, 0, 0},
        {79, 0, 219, 1, 0, 1},
        {1, 1, 4, 7, 0, 0},
        {2, 1, 176, 6, 0, 0},
        {3, 1, 176, 4, 0, 0},
        {4, 1, 1, 0, 4, 0},
        {5, 1, 176, 6, 0, 1},
        {1, 3, 42, 6, 0, 1},
        {2, 3, 38, 4, 0, 0},
        {3, 3, 249, 6, 0, 1},
        {1, 5, 2, 1, 0, 0},
        {2, 5, 2, 2, 0, 0},
        {3, 5, 2, 6, 0, 0},
        {4, 5, 2, 6, 0, 1},
        {10, 7, 174, 6, 0, 1},
        {11, 7, 157, 4, 0, 0},
    });
}

// Each soldier's cell carries its kind, for a console that cannot tell them apart by colour; every
// other cell is plain, a soldier's cell included once something is drawn over it or it has moved on.
TEST_F(Drawing, SoldiersCellsSayTheirKind)
{
    cellAt(1, 1).mine = 1;
    cellAt(5, 1).fire = 2;
    bf.fragments.append(Fragment{Shrapnel, 1, 3, 0, 5});
    addSoldier(Player, 1, 5);
    addSoldier(Wanderer, 2, 5);
    addSoldier(Chaser, 3, 5);
    addSoldier(Gunner, 4, 5);
    addSoldier(Wanderer, 1, 3);  // over the shrapnel
    addSoldier(Chaser, 6, 7);
    bf.airborne.append(Airborne{Bomb, 0, 6, 7, 4, 0});  // over the chaser
    drawBattlefield();
    const struct {
        int x, y;
        CellKind kind;
    } cases[] = {
        {1, 5, PlayerCell},   {2, 5, WandererCell}, {3, 5, ChaserCell}, {4, 5, GunnerCell},
        {1, 3, WandererCell}, {6, 7, PlainCell},    {0, 0, PlainCell},  {79, 0, PlainCell},
        {1, 1, PlainCell},    {5, 1, PlainCell},
    };
    for (const auto& c : cases) EXPECT_EQ(frameCell(c.x, c.y).kind, c.kind) << c.x << "," << c.y;
    bf.soldiers[0].x = 10;
    drawBattlefield();
    EXPECT_EQ(frameCell(1, 5).kind, PlainCell) << "the player's old cell";
    EXPECT_EQ(frameCell(10, 5).kind, PlayerCell);
}

TEST_F(Drawing, StackingOrder)
{
    // Marks of one cell: fire over body over blood over scorch over mine.
    FieldCell& c = cellAt(10, 10);
    c.mine = c.scorch = c.blood = c.body = 1;
    drawBattlefield();
    expectCell(10, 10, 1, 0, 4, 0);
    c.fire = 1;
    drawBattlefield();
    expectCell(10, 10, 176, 6, 0, 1);
    // A fragment over marks, a soldier over a fragment, the later soldier over the earlier,
    // the sky over soldiers; marks on column 79 replace the goal line.
    bf.fragments.append(Fragment{Gore, 10, 10, 0, 1});
    addSoldier(Wanderer, 10, 10);
    addSoldier(Chaser, 10, 10);
    cellAt(79, 3).blood = 1;
    drawBattlefield();
    // Colour 6 is the chaser's; had the earlier wanderer stayed on top it would be 2.
    expectCell(10, 10, 2, 6, 0, 0);
    expectCell(79, 3, 176, 4, 0, 0);
    bf.airborne.append(Airborne{Bomb, 0, 10, 10, 4, 0});
    drawBattlefield();
    expectCell(10, 10, 157, 4, 0, 0);
}

// Column 0 and row 0 are cells of the screen, yet a shell there leaves them blank. A shell at
// column 80 must leave the goal line beside it alone, and a bomb at row 25 must not show on row
// 24.
TEST_F(Drawing, ShellsAndBombsOutOfSight)
{
    bf.airborne.append(Airborne{Shell, 5, 0, 5, 5, 0});   // column 0
    bf.airborne.append(Airborne{Shell, 5, 5, 0, 5, 0});   // row 0
    bf.airborne.append(Airborne{Shell, 5, 80, 5, 5, 0});  // launch column
    bf.airborne.append(Airborne{Bomb, 0, 6, 25, 4, 4});   // below the field
    drawBattlefield();
    expectCell(0, 5, 0, 0, 0, 0);
    expectCell(5, 0, 0, 0, 0, 0);
    expectCell(79, 5, 219, 1, 0, 1);
    expectCell(6, 24, 0, 0, 0, 0);
}

// The picture runs from three columns left of its position to three right, with one cell above and
// one below. At (1, 0) the offsets -1, +3 and one down land on (0, 0), (4, 0) and (1, 1); the rest
// of the left end and the cell above fall off the screen.
TEST_F(Drawing, BomberPictureClippedAtTheEdge)
{
    bf.airborne.append(Airborne{Bomber, 0, 40, 10, 4, 0});
    bf.airborne.append(Airborne{Bomber, 0, 1, 0, 4, 0});
    drawBattlefield();
    expectCells({
        {37, 10, 220, 7, 0, 0},
        {38, 10, 220, 7, 0, 0},
        {39, 10, 223, 1, 7, 1},
        {40, 10, 219, 7, 0, 0},
        {41, 10, 220, 7, 0, 0},
        {42, 10, 220, 7, 0, 0},
        {43, 10, 219, 7, 0, 0},
        {40, 9, 219, 7, 0, 0},
        {40, 11, 219, 7, 0, 0},
        {36, 10, 0, 0, 0, 0},
        {0, 0, 223, 1, 7, 1},
        {4, 0, 219, 7, 0, 0},
        {1, 1, 219, 7, 0, 0},
    });
}

TEST(FrameBuffer, PutCellIgnoresOffFieldAndTheLaterCallWins)
{
    frameBuffer = FrameBuffer{};
    putCell(-1, 0, 2, 1, 0, 0);
    putCell(80, 0, 2, 1, 0, 0);
    putCell(0, 25, 2, 1, 0, 0);
    // The whole buffer is scanned because a bad position can land on another cell: unchecked, (0,
    // 25) would be index 25, which is (1, 0). The OR is zero only when all four fields are.
    for (const ScreenCell& c : frameBuffer.cells) EXPECT_EQ(c.glyph | c.fg | c.bg | c.bold, 0);
    putCell(3, 3, 2, 1, 0, 0);
    putCell(3, 3, 4, 7, 0, 1);
    EXPECT_EQ(frameCell(3, 3).glyph, 4);
    // Cells are stored column by column, so (3, 3) is index 78.
    EXPECT_EQ(frameBuffer.cells[3 * 25 + 3].bold, 1);
}

// Debug and sanitizer builds stop on a cell index off the screen, which would otherwise land unseen in
// the record that holds the grid (for the field, inside the battlefield itself).
TEST(CellIndex, OffTheScreenStopsACheckedBuild)
{
    if (!CellIndexChecked) GTEST_SKIP() << "cell indices are checked in debug and sanitizer builds only";
    EXPECT_EQ(cellIndex(0, 0), 0);
    EXPECT_EQ(cellIndex(79, 24), ScreenCells - 1);
    // Each coordinate needs its own check: (0, 25) is off the screen though 0 * 25 + 25 is a valid
    // index.
    const struct {
        int x, y;
    } offScreen[] = {{-1, 0}, {80, 0}, {0, -1}, {0, 25}, {80, 24}};
    // A death test runs its statement in a child process, so the loop goes on after each stop.
    for (const auto& c : offScreen) {
        EXPECT_DEATH((void)cellIndex(c.x, c.y), "off the 80 x 25 screen") << c.x << "," << c.y;
        EXPECT_DEATH((void)cellAt(c.x, c.y), "off the 80 x 25 screen") << c.x << "," << c.y;
        EXPECT_DEATH((void)frameCell(c.x, c.y), "off the 80 x 25 screen") << c.x << "," << c.y;
    }
}

TEST(ColourPairs, TableOfPairs)
{
    std::set<int> pairs;
    for (int fg = 0; fg < 8; ++fg)
        for (int bg = 0; bg < 8; ++bg) pairs.insert(pairNumber(fg, bg));
    // 64 different numbers with lowest 0 and highest 63 mean that each number in the range is used
    // once.
    EXPECT_EQ(pairs.size(), 64u);
    EXPECT_EQ(*pairs.begin(), 0);
    EXPECT_EQ(*pairs.rbegin(), 63);
    // The expected numbers follow fg * 8 + bg, as in blue on white, 1 * 8 + 7 = 15, except that
    // white on black and black on black trade places: 56 becomes 0 and 0 becomes 56.
    EXPECT_EQ(pairNumber(White, Black), 0);
    EXPECT_EQ(pairNumber(Black, Black), 56);
    EXPECT_EQ(pairNumber(Black, Red), 4);
    EXPECT_EQ(pairNumber(Blue, White), 15);
    EXPECT_EQ(pairNumber(Brown, Cyan), 51);
}

}  // namespace
