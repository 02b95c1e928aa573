// The frame loop: one frame of play as an ordered list of steps, and the level's loop over it.
#pragma once

#include <cstdint>

enum FrameResult : int32_t { FrameLost = 0, FrameWon = 1, FrameGoOn = 2 };

// The set-up of a level's play: no-delay keys, the blank grid, tick 0. Draws nothing.
void beginLevelPlay();
// One whole frame: draw, show, read and step, turns, launch rolls, the four passes, quit and goal
// tests, score, pacing, tick and countdown. Draws in that order: the turns' draws on a world tick, the
// shell roll and the bomber roll on every frame (each followed by its launch's draws), then the passes'.
FrameResult runFrame();
// Plays one level to its end, frame by frame: 1 won, 0 lost.
int32_t playLevel();
// Waits until at least 10 ms have passed since t0 by the millisecond clock, or the clock wraps.
// Draws nothing.
void paceFrame(uint32_t t0);
