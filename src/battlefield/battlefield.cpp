// The one battlefield of the run, its heading table and the random generator.
#include "battlefield/battlefield.h"

#include <cstring>

QUENDRAX_BATTLEFIELD_STORAGE Battlefield bf;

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

namespace {

// Each kind of member back to its state at program start.
void resetMember(FieldGrid& field) { std::memset(field, 0, sizeof field); }

template <typename T>
void resetMember(RecordList<T>& list)
{
    list.clear();
}

template <typename T>
void resetMember(T& value)
{
    value = T{};
}

}  // namespace

void resetBattlefield()
{
#define RESET_MEMBER(type, name) resetMember(bf.name);
    BATTLEFIELD_MEMBERS(RESET_MEMBER)
#undef RESET_MEMBER
}
