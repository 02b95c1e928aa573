// The millisecond clock of a test build of the game: its first reading, which seeds the random
// generator, is the number in QUENDRAX_SEED, and from there it counts real milliseconds, so play is
// paced as in the game (the curses console's wait sleeps to each moment of this count). The field of every
// level is then known, and keys planned for it win.
#include <cstdlib>
#include <ctime>

#include "system/clock.h"

namespace {

bool started = false;
uint64_t startNs;  // the moment of the first reading
uint32_t firstReading;

uint64_t monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

uint32_t tickCount()
{
    const uint64_t now = monotonicNs();
    if (!started) {
        started = true;
        startNs = now;
        const char* seed = std::getenv("QUENDRAX_SEED");
        firstReading = seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : 0;
    }
    return firstReading + static_cast<uint32_t>((now - startNs) / 1000000u);
}
