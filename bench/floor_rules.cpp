// The floor of the game's own work in idle play: level 1 played by the rules with no key, drawn into the
// frame buffer of the headless console (nothing reaches a terminal), paced by the system clock.
//
// Measured beside the game by measure_idle.py: what the frame's rules and drawing cost by themselves,
// woken 100 times a second as in the game. A lost level starts again. Runs until a signal ends it.
#include "app/play.h"
#include "battlefield/battlefield.h"
#include "battlefield/progress.h"
#include "platform/clock.h"

int main()
{
    seedRandom(tickCount());
    for (;;) {
        beginGame(1, 0);
        startLevel();
        playLevel();
    }
}
