// A game's way through the levels: its start, each level's start, and where a level's end leads.
#pragma once

#include <cstdint>

#include "battlefield/frame.h"

// Where the end of a level leads.
enum LevelOutcome : int32_t { NextLevel, GameLost, GameCompleted };

// A new game from `level` (1..5) with `score` carried in; the death countdown is zeroed here and
// nowhere else, so a countdown running when a level is won goes on into the next. Draws nothing.
void beginGame(int32_t level, int32_t score);
// The start of the current level: its settings with the score as carried in, a newly generated
// field, then its bonus added to the score. Draws what generateLevel draws. Play begins after it.
void startLevel();
// Acts on a level ended as `result` (won or lost): a win moves on to the next level, NextLevel or,
// past the last, GameCompleted; a loss sets the score to the level's floor, GameLost. Draws nothing.
LevelOutcome finishLevel(FrameResult result);
