// A game's way through the levels, shared by the game, the headless driver and the benchmarks.
#include "battlefield/progress.h"

#include "battlefield/battlefield.h"
#include "battlefield/generate.h"
#include "battlefield/levels.h"

void beginGame(int32_t level, int32_t score)
{
    bf.level = level;
    bf.score = score;
    bf.deathCountdown = 0;
}

void startLevel()
{
    applyLevelSettings(bf.level, bf.score);
    generateLevel();
    bf.score = wrapAdd(bf.score, bf.settings.bonus);
}

LevelOutcome finishLevel(FrameResult result)
{
    if (result == FrameWon) {
        ++bf.level;
        return bf.level > LastLevel ? GameCompleted : NextLevel;
    }
    bf.score = bf.settings.scoreFloor;
    return GameLost;
}
