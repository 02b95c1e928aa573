// Keys and soldier steps: the key table's translation, the step table with its strict edges, the undo.
#include "battlefield/keys.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "console/keycodes.h"
#include "fixture.h"

namespace {

struct StepCase {
    int x, y;
    uint8_t key;
    int nx, ny;
};

// "X0Y10Key4": where the soldier stands and the key; a key that is no letter or digit by its code.
std::string stepName(const ::testing::TestParamInfo<StepCase>& info)
{
    const StepCase& c = info.param;
    std::string key;
    if (std::isalnum(c.key)) {
        key = std::string(1, static_cast<char>(c.key));
    } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "Code%02X", c.key);
        key = hex;
    }
    return "X" + std::to_string(c.x) + "Y" + std::to_string(c.y) + "Key" + key;
}

struct StepTable : FieldTest, ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTable, StrictEdges)
{
    const StepCase& c = GetParam();
    addSoldier(Player, c.x, c.y);
    stepSoldier(c.key, 0);
    EXPECT_EQ(bf.soldiers[0].x, c.nx);
    EXPECT_EQ(bf.soldiers[0].y, c.ny);
}

const StepCase stepCases[] = {
    // Column 0: nothing to the left, and a diagonal never turns straight.
    {0, 10, '4', 0, 10},
    {0, 10, 'a', 0, 10},
    {0, 10, '7', 0, 10},
    {0, 10, 'q', 0, 10},
    {0, 10, '1', 0, 10},
    {0, 10, 'z', 0, 10},
    // Row 0, row 24 and the goal column.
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
    // The eight directions in the open.
    {10, 10, '7', 9, 9},
    {10, 10, 'w', 10, 9},
    {10, 10, '9', 11, 9},
    {10, 10, 'a', 9, 10},
    {10, 10, 'd', 11, 10},
    {10, 10, 'z', 9, 11},
    {10, 10, 'x', 10, 11},
    {10, 10, '3', 11, 11},
    // No step: the centre keys, upper case, other characters, bytes above 127.
    {10, 10, '5', 10, 10},
    {10, 10, 's', 10, 10},
    {10, 10, 'W', 10, 10},
    {10, 10, '\n', 10, 10},
    {10, 10, EscKey, 10, 10},
    {10, 10, 0xB6, 10, 10},
};
INSTANTIATE_TEST_SUITE_P(Steps, StepTable, ::testing::ValuesIn(stepCases), stepName);

using Steps = FieldTest;

TEST_F(Steps, StepOntoAnotherSoldierIsUndoneAndSharedCellsStayTogether)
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
        {KeyDownArrow, '2'},
        {KeyUpArrow, '8'},
        {KeyLeftArrow, '4'},
        {KeyRightArrow, '6'},
        {KeyPadUpLeft, '7'},
        {KeyPadUp, '8'},
        {KeyPadUpRight, '9'},
        {KeyPadLeft, '4'},
        {KeyPadCentre, '5'},
        {KeyPadRight, '6'},
        {KeyPadDownLeft, '1'},
        {KeyPadDown, '2'},
        {KeyPadDownRight, '3'},
        {KeyPadZero, '0'},
        {KeyPadPoint, '.'},
        {KeyPadEnter, '\n'},
        {KeyPadPlus, '+'},
        {KeyPadMinus, '-'},
        {KeyPadStar, '*'},
        {KeyPadSlash, '/'},
        {'7', '7'},
        {'q', 'q'},
        {EscKey, EscKey},
        {NoKeyByte, NoKeyByte},
        {NoKey, NoKeyByte},
        {2, '2'},  // a control character with the down arrow's low byte
        {0x100 | EscKey, EscKey},
    };
    for (const Case& c : cases) {
        uint8_t key = keyByte(c.code);
        translateKey(key);
        EXPECT_EQ(key, c.becomes) << std::hex << c.code;
    }
}

}  // namespace
