// Small fixtures on the battlefield: an empty field, soldiers placed by hand, seeds that give chosen draws.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "battlefield/battlefield.h"
#include "console/headless/headless.h"
#include "system/headless/clock.h"

// An empty level-1 field with no soldiers, tick 3 (not a world tick) unless a test says otherwise.
struct FieldTest : ::testing::Test {
    void SetUp() override
    {
        resetBattlefield();
        resetHeadless();
        resetHeadlessClock();
        bf.level = 1;
        bf.settings.scoreFloor = 100;
        bf.settings.shellChance = -1;
        bf.settings.bomberChance = -1;
        bf.tick = 3;
    }
    void TearDown() override { resetBattlefield(); }

    static void addSoldier(int kind, int x, int y)
    {
        bf.soldiers.append(
            Soldier{static_cast<int8_t>(kind), static_cast<uint16_t>(x), static_cast<uint16_t>(y)});
    }
};

// Names each instance of a parameterised test by the `name` of its row.
struct RowName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return info.param.name;
    }
};

// How many draws lead from state `from` to state `to` (up to a bound; -1 if never).
inline int drawsBetween(uint32_t from, uint32_t to)
{
    uint32_t saved = bf.rngState;
    bf.rngState = from;
    int n = 0;
    for (; n < 100000 && bf.rngState != to; ++n) advanceRandom();
    int result = bf.rngState == to ? n : -1;
    bf.rngState = saved;
    return result;
}

constexpr uint32_t AnyDraw = 0xFFFFFFFFu;

// A generator state whose next draws are randomBelow(n) == value for each (n, value) in order
// (AnyDraw matches every value).
inline uint32_t stateGiving(std::initializer_list<std::pair<uint32_t, uint32_t>> draws)
{
    uint32_t saved = bf.rngState;
    for (uint32_t seed = 1;; ++seed) {
        bf.rngState = seed;
        bool ok = true;
        for (const auto& d : draws) {
            const uint32_t r = randomBelow(d.first);
            if (d.second != AnyDraw && r != d.second) {
                ok = false;
                break;
            }
        }
        if (ok) {
            bf.rngState = saved;
            return seed;
        }
    }
}
