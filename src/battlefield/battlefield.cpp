// The one battlefield of the run, its heading table and the random generator.
#include "battlefield/battlefield.h"

#include <cstring>

Battlefield bf;

const int32_t headingDx[8] = {-1, 0, +1, +1, +1, 0, -1, -1};
const int32_t headingDy[8] = {-1, -1, -1, 0, +1, +1, +1, 0};

void seedRandom(uint32_t clockReading) { bf.rngState = clockReading; }

void advanceRandom()
{
    uint32_t t = bf.rngState * 907725u + 99979777u;
    bf.rngState = t & 0x7FFFFFFFu;
}

uint32_t randomBelow(uint32_t n)
{
    advanceRandom();
    return static_cast<uint32_t>((static_cast<uint64_t>(bf.rngState) * n) >> 31);
}

void resetBattlefield()
{
    std::memset(bf.field, 0, sizeof bf.field);
    bf.soldiers.clear();
    bf.fragments.clear();
    bf.airborne.clear();
    bf.settings = LevelSettings{};
    bf.score = 0;
    bf.level = 0;
    bf.tick = 0;
    bf.deathCountdown = 0;
    bf.rngState = 0;
}
