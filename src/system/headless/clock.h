// Controls of the headless clock: a millisecond count that steps by a set amount at every reading,
// so that no frame ever waits. Linked into the headless driver and the tests.
#pragma once

#include <cstdint>

struct HeadlessClock {
    uint32_t next = 0;   // what tickCount() returns next
    uint32_t step = 10;  // added to next after every reading
};

extern HeadlessClock headlessClock;

// Back to 0, stepping by 10.
void resetHeadlessClock();
