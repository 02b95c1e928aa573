// The play loop: a frame as the player sees it (drawn, shown, its key read, stepped), the keyless
// frames stepped ahead of time while nothing comes, and a level's loop over it.
#pragma once

#include <cstdint>

#include "battlefield/battlefield.h"
#include "battlefield/frame.h"

// The set-up of a level's play: no-delay keys, the rules' own set-up, and the first frame's moment on
// the frame clock read now. Draws nothing.
void beginPlay();
// Plays on to the next frame whose key is read and stepped, as the frame-by-frame loop would have
// played it: each frame's moment is its start on the frame clock, 10 ms after the one before (or
// later, when a frame ran late); a frame shows its screen at its moment and reads the keys that came
// before it. While nothing comes, the keyless frames ahead are stepped ahead of time until one shows
// a new screen (or ends the level, or a second of them), and the processor is given away until that
// frame's moment or until input comes, whichever is first; the frames begun by then pass without a
// key, each recorded, and the next one plays. A frame that ends the level waits out its 10 ms unless
// the step ends it at once. Returns that frame's result.
FrameResult playOn();
// Plays one level to its end: FrameWon or FrameLost.
FrameResult playLevel();
// Frames stepped since beginPlay, with a key or without.
uint32_t framesPlayed();
// Frames begun on the frame clock since beginPlay: while the loop waits, those stepped and those whose
// moment has come meanwhile.
uint32_t framesBegun();
// The state of the frame to play: bf, or while the loop waits with the frames ahead stepped into bf,
// the state it keeps of that frame. What the screen shows is drawn from it.
const Battlefield& frameToPlay();
// Waits until at least 10 ms have passed since t0 by the millisecond clock, or the clock wraps.
// Draws nothing.
void paceFrame(uint32_t t0);
