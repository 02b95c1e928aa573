// The headless clock: tickCount without time, for the headless driver and the tests.
#include "system/headless/clock.h"

#include "system/clock.h"

HeadlessClock headlessClock;

void resetHeadlessClock() { headlessClock = HeadlessClock{}; }

uint32_t tickCount()
{
    const uint32_t now = headlessClock.next;
    headlessClock.next += headlessClock.step;
    return now;
}
