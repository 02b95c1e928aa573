// The soldiers' shapes: each kind's picture its own and in the glyph set (with its stand-ins), and the
// look in force by the player's choice and the terminal's colours. The drawn field's cells taking them
// by kind are in draw_test.cpp.
#include "console/soldier_looks.h"

#include <gtest/gtest.h>

#include <set>

#include "console/glyphs.h"

namespace {

TEST(SoldierShapes, EachKindHasAPictureOfItsOwnWithAStandIn)
{
    std::set<uint8_t> codes;
    for (int kind = PlayerCell; kind < CellKindCount; ++kind) {
        const uint8_t code = shapeGlyphs[kind];
        EXPECT_TRUE(codes.insert(code).second) << "kind " << kind << " shares its shape";
        const GlyphLook* g = findGlyph(code);
        ASSERT_NE(g, nullptr) << "kind " << kind << ": glyph " << int(code) << " is not in the glyph set";
        EXPECT_GT(g->picture, U' ') << "kind " << kind;
        EXPECT_GT(g->ascii, ' ') << "kind " << kind;
    }
}

TEST(SoldierShapes, TheLookChosenOrOnAMonochromeTerminalShapes)
{
    EXPECT_FALSE(shapesShown(SoldierLook::Unchosen, true));
    EXPECT_TRUE(shapesShown(SoldierLook::Unchosen, false));
    EXPECT_FALSE(shapesShown(SoldierLook::Colour, false)) << "colour chosen keeps the faces without colours";
    EXPECT_TRUE(shapesShown(SoldierLook::Shapes, true));
    SoldierLook look = SoldierLook::Unchosen;
    EXPECT_TRUE(findLook("shapes", look));
    EXPECT_EQ(look, SoldierLook::Shapes);
    EXPECT_TRUE(findLook("colour", look));
    EXPECT_EQ(look, SoldierLook::Colour);
    EXPECT_FALSE(findLook("Shapes", look));
    EXPECT_EQ(look, SoldierLook::Colour);
    EXPECT_STREQ(lookNames(), "colour|shapes");
}

}  // namespace
