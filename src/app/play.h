// The play loop: a frame as the player sees it (drawn, shown, its key read, stepped, paced), and a
// level's loop over it.
#pragma once

#include <cstdint>

#include "battlefield/frame.h"

// The set-up of a level's play: no-delay keys, then the rules' own set-up. Draws nothing.
void beginPlay();
// One whole frame: the clock read as the frame's start, the field drawn and shown, the key read, the
// rules' step on it, then the wait until 10 ms have passed since the start, unless the step ended the
// frame at once.
FrameResult playFrame();
// Plays one level to its end, frame by frame: FrameWon or FrameLost.
FrameResult playLevel();
// Waits until at least 10 ms have passed since t0 by the millisecond clock, or the clock wraps.
// Draws nothing.
void paceFrame(uint32_t t0);
