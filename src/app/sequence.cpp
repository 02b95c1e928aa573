// The level sequence with its screens: the title, each level's play and screen, and the game's end.
#include "app/sequence.h"

#include "app/highscore.h"
#include "app/screens.h"
#include "battlefield/battlefield.h"
#include "battlefield/frame.h"
#include "battlefield/progress.h"
#include "platform/clock.h"

void runGame()
{
    seedRandom(tickCount());
    showTitle();
    beginGame(1, 0);
    for (;;) {
        startLevel();
        const LevelOutcome outcome = finishLevel(static_cast<FrameResult>(playLevel()));
        if (outcome == GameLost) {
            showGameOver();  // the score is stored as it is drawn
            return;
        }
        // Shown after the last level too, where it reads the level after it.
        showLevelScreen();
        if (outcome == GameCompleted) break;
    }
    // A fifth level won while the countdown runs shows no winner screen.
    if (bf.deathCountdown == 0) showWinner();
}
