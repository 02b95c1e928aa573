// The millisecond clock: a 32-bit count of milliseconds that grows with time and wraps at 2^32.
#pragma once

#include <cstdint>

uint32_t tickCount();
// Gives the processor away until about the moment tickCount() reaches target (never much later).
void napUntil(uint32_t target);
