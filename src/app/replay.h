// Watching a recorded game: its levels played back from the recording's keys at a speed the watcher
// sets, and its text screens held for a while instead of waiting for a key.
#pragma once

#include <string>

#include "battlefield/frame.h"

// Plays the current level back from the recording, drawn as in play, until it is won (FrameWon) or
// lost (FrameLost); FrameGoOn when the watcher ended the replay or the recording ran out first. The
// watcher's keys: Space pauses and goes on, + and - change the speed (1, 2, 4, 8 or 16 frames every
// 10 ms), . steps one frame while paused, Esc or q ends the replay.
FrameResult replayLevel();
// Holds a text screen of the replay: a screen between levels for a second and a half of play (sped up
// and paused with the rest), the last one until any key; at once once the replay has been ended.
void holdReplayScreen(bool last);
// The watcher has ended the replay.
bool replayEnded();
// What the end the replay came to (the game's end, or the recording's last frame in play) differs in
// from the end the recording states, as endMismatch says it; empty while it agrees, when the
// recording states none, or when the watcher ended the replay first. Said on the watch line at the end.
std::string replayMismatch();
// Back to the start of the recording at 1x, not paused: a new replay.
void resetReplay();
