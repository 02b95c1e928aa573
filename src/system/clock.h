// The millisecond clock: a 32-bit count of milliseconds that grows with time and wraps at 2^32.
// Waiting for a moment of it is the console's (console/console.h: waitUntil).
#pragma once

#include <cstdint>

// The count now: never goes back, except where it wraps from 2^32 - 1 to 0.
uint32_t tickCount();
