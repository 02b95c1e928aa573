// The floor of an idle frame loop: wakes at every 10 ms deadline and does nothing else.
//
// Measured beside the game by measure_idle.py: what a program that only keeps time at 100 frames a
// second costs the processor. Runs until a signal ends it.
#include <ctime>

#include "floor_deadline.h"

int main()
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (;;) {
        sleepToNextDeadline(deadline);
    }
}
