// The level sequence: settings, generation, bonus and play of each level, and the game's end.
#include "app/sequence.h"

#include "app/highscore.h"
#include "app/screens.h"
#include "battlefield/battlefield.h"
#include "battlefield/frame.h"
#include "battlefield/generate.h"
#include "battlefield/levels.h"
#include "platform/clock.h"

void runGame()
{
    seedRandom(tickCount());
    showTitle();
    bf.level = 1;
    bf.score = 0;
    bf.deathCountdown = 0;
    for (;;) {
        applyLevelSettings(bf.level, bf.score);
        generateLevel();
        bf.score = wrapAdd(bf.score, bf.settings.bonus);
        if (playLevel() == FrameWon) {
            ++bf.level;
            showLevelScreen();
            if (bf.level > LastLevel) break;
        } else {
            bf.score = bf.settings.scoreFloor;
            showGameOver();
            if (bf.score > highScore) {
                highScore = bf.score;
                saveHighScore();
            }
            return;
        }
    }
    // A fifth level won while the countdown runs shows no winner screen.
    if (bf.deathCountdown == 0) showWinner();
}
