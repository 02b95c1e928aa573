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

void copyMember(const FieldGrid& from, FieldGrid& to) { std::memcpy(to, from, sizeof to); }

template <typename T>
void copyMember(const T& from, T& to)
{
    to = from;
}

}  // namespace

void copyBattlefield(const Battlefield& from, Battlefield& to)
{
    // Every member's own copy: the grid's bytes, a list's records into the room it keeps, a value.
#define COPY_MEMBER(type, name) copyMember(from.name, to.name);
    BATTLEFIELD_MEMBERS(COPY_MEMBER)
#undef COPY_MEMBER
}

void resetBattlefield()
{
#define RESET_MEMBER(type, name) resetMember(bf.name);
    BATTLEFIELD_MEMBERS(RESET_MEMBER)
#undef RESET_MEMBER
}
