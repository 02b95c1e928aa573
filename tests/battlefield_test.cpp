// The random generator and the record lists.
#include <gtest/gtest.h>

#include "battlefield/battlefield.h"

namespace {

TEST(Random, AdvanceFromKnownStates)
{
    struct Case {
        uint32_t from, to;
    } cases[] = {
        {0, 99979777u},
        {1, 99979777u + 907725u},
        {0x7FFFFFFFu, 99979777u - 907725u},
    };
    for (const Case& c : cases) {
        bf.rngState = c.from;
        advanceRandom();
        EXPECT_EQ(bf.rngState, c.to) << "from " << c.from;
    }
}

TEST(Random, BelowScalesTheHighBits)
{
    bf.rngState = 0;
    EXPECT_EQ(randomBelow(100), 4u);
    EXPECT_EQ(bf.rngState, 99979777u);

    // A state that advances to 2^31 - 1 gives n - 1; n = 1 still advances.
    // (x * 907725 + 99979777) mod 2^31 = 2^31 - 1  has a solution; find it by inverse.
    uint32_t inv = 1;  // inverse of 907725 modulo 2^31 by Newton iteration
    for (int i = 0; i < 5; ++i) inv *= 2 - 907725u * inv;
    const uint32_t pre = ((0x7FFFFFFFu - 99979777u) * inv) & 0x7FFFFFFFu;
    bf.rngState = pre;
    EXPECT_EQ(randomBelow(37), 36u);
    bf.rngState = 5;
    EXPECT_EQ(randomBelow(1), 0u);
    EXPECT_NE(bf.rngState, 5u);
}

TEST(Random, SeedBit31HasNoEffect)
{
    seedRandom(0x80000000u + 12345u);
    uint32_t a[5];
    for (auto& v : a) v = randomBelow(100);
    seedRandom(12345u);
    for (uint32_t v : a) EXPECT_EQ(randomBelow(100), v);
}

TEST(RecordList, RemovalKeepsOrderAndTheWalkSkipsTheMovedRecord)
{
    RecordList<Fragment> list;
    for (int i = 0; i < 3; ++i) list.append(Fragment{Shrapnel, i, 0, 0, 0});
    list.removeAt(0);
    ASSERT_EQ(list.length(), 2u);
    EXPECT_EQ(list[0].x, 1);
    EXPECT_EQ(list[1].x, 2);

    // Walk: remove the record with x 1 when visited, append one when visiting x 2.
    list.append(Fragment{Shrapnel, 3, 0, 0, 0});  // [1, 2, 3]
    std::vector<int> visited;
    for (size_t i = 0; i < list.length(); ++i) {
        visited.push_back(list[i].x);
        if (list[i].x == 1) list.removeAt(i);
        else if (list[i].x == 3) list.append(Fragment{Shrapnel, 4, 0, 0, 0});
    }
    // 2 moved into the freed slot and is skipped; 4, appended during the walk, is visited.
    EXPECT_EQ(visited, (std::vector<int>{1, 3, 4}));
}

}  // namespace
