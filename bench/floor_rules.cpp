// The floor of the game's own work in idle play: level 1 played with no key, drawn into the frame
// buffer of the headless console (nothing reaches a terminal), woken at every 10 ms deadline by the
// floors' sleep (the headless clock steps at every reading, so a frame itself never waits).
//
// Measured beside the game by measure_idle.py: what the frame's rules and drawing cost by themselves,
// woken 100 times a second as in the game. A lost level starts again. Runs until a signal ends it.
#include <ctime>

#include "app/play.h"
#include "battlefield/battlefield.h"
#include "battlefield/progress.h"
#include "floor_deadline.h"

int main()
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    seedRandom(static_cast<uint32_t>(deadline.tv_nsec));
    for (;;) {
        beginGame(1, 0);
        startLevel();
        beginPlay();
        while (playOn() == FrameGoOn) sleepToNextDeadline(deadline);
    }
}
