// The page's entry point. The page plays one game after another without reloading: when a game ends
// the page runs main again on the same module (web/quendrax_page.js, startGame), so each game first puts
// back what a fresh program would have, then plays as the terminal's game does, with the recording
// taken from the page and handed back to it.
#include "app/highscore.h"
#include "app/replay.h"
#include "app/sequence.h"
#include "app/session.h"
#include "app/web_replay.h"
#include "battlefield/battlefield.h"
#include "console/console.h"

int main(int, char**)
{
    // What the game before this one left: its battlefield (shells and body marks carry over between
    // levels, never between games) and its best score, which the title loads again.
    resetBattlefield();
    highScore = 0;
    if (!openConsole()) return 1;
    takePageReplay();
    runGame();
    if (session.replaying) resetReplay();
    keepPageRecording();
    closeConsole();
    return 0;
}
