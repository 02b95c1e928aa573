// What the page's tests read of the game in the page: level, score, tick, countdown, the player's
// position and the high score, as the rules hold them for the frame to play (not the frames the play
// loop has stepped ahead), and the frames played and begun on the game's clock.
#include <emscripten.h>

#include <cstdint>

#include "app/highscore.h"
#include "app/play.h"
#include "battlefield/battlefield.h"

namespace {

int32_t probe[10];

}  // namespace

// The values in this order: level, score, tick, deathCountdown, soldiers, the player's x and y (-1 when
// the first soldier is not the player), highScore, the frames of this level stepped before the frame to
// play (that state's own count) and the frames begun on the game's clock. Read between frames, while
// the game waits.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* quendrax_probe()
{
    const Battlefield& shown = frameToPlay();
    const bool player = shown.soldiers.length() > 0 && shown.soldiers[0].kind == Player;
    probe[0] = shown.level;
    probe[1] = shown.score;
    probe[2] = shown.tick;
    probe[3] = shown.deathCountdown;
    probe[4] = static_cast<int32_t>(shown.soldiers.length());
    probe[5] = player ? shown.soldiers[0].x : -1;
    probe[6] = player ? shown.soldiers[0].y : -1;
    probe[7] = highScore;
    probe[8] = static_cast<int32_t>(framesPlayed());
    probe[9] = static_cast<int32_t>(framesBegun());
    return probe;
}
