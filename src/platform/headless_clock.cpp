// The headless clock: tickCount and napUntil without time, for the headless driver and the tests.
#include "platform/headless_clock.h"

#include "platform/clock.h"

HeadlessClock headlessClock;

void resetHeadlessClock() { headlessClock = HeadlessClock{}; }

uint32_t tickCount()
{
    const uint32_t now = headlessClock.next;
    headlessClock.next += headlessClock.step;
    return now;
}

// Nothing to wait for: the count moves only when read.
void napUntil(uint32_t) {}
