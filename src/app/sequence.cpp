// The level sequence with its screens: the title, each level's play and screen, and the game's end.
#include "app/sequence.h"

#include "app/highscore.h"
#include "app/play.h"
#include "app/replay.h"
#include "app/screens.h"
#include "app/session.h"
#include "battlefield/battlefield.h"
#include "battlefield/progress.h"

void runGame()
{
    seedRandom(gameSeed());
    showTitle();
    beginGame(1, 0);
    for (;;) {
        startLevel();
        const FrameResult played = session.replaying ? replayLevel() : playLevel();
        if (played == FrameGoOn) return;  // a replay ended before its level did
        const LevelOutcome outcome = finishLevel(played);
        if (outcome != NextLevel) recordEnd();
        else recordLevelWon();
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
