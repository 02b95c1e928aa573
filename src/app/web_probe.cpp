// What the page's tests read of the game in the page: level, score, tick, countdown, the player's
// position and the high score, as the rules hold them now.
#include <emscripten.h>

#include <cstdint>

#include "app/highscore.h"
#include "battlefield/battlefield.h"

namespace {

int32_t probe[8];

}  // namespace

// The values in this order: level, score, tick, deathCountdown, soldiers, the player's x and y (-1 when
// the first soldier is not the player), highScore. Read between frames, while the game waits.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* quendrax_probe()
{
    const bool player = bf.soldiers.length() > 0 && bf.soldiers[0].kind == Player;
    probe[0] = bf.level;
    probe[1] = bf.score;
    probe[2] = bf.tick;
    probe[3] = bf.deathCountdown;
    probe[4] = static_cast<int32_t>(bf.soldiers.length());
    probe[5] = player ? bf.soldiers[0].x : -1;
    probe[6] = player ? bf.soldiers[0].y : -1;
    probe[7] = highScore;
    return probe;
}
