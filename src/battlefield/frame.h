// The rules of one frame of play: the step that the frame's key drives, with no screen and no clock.
#pragma once

#include <cstdint>

enum FrameResult : int32_t { FrameLost = 0, FrameWon = 1, FrameGoOn = 2 };

// What one frame's step came to, and whether the frame waits out its 10 ms: a frame that quits or wins
// ends at once, every other one waits, the one that the countdown loses included.
struct FrameStep {
    FrameResult result;
    bool paced;
};

// The set-up of a level's play in the rules: tick 0, a world tick first. Draws nothing.
void beginLevelPlay();
// The rules of one frame on its key byte (the low byte of the code read, NoKeyByte for none): the key's
// translation and step, turns, launch rolls, the four passes, quit and goal tests, score, tick and
// countdown. Draws nothing, reads no key and no clock; the frame is drawn and shown before it. Draws
// random numbers in that order: the turns' on a world tick, the shell roll and the bomber roll on every
// frame (each followed by its launch's draws), then the passes'.
FrameStep stepFrame(uint8_t key);
