// Shells, bombs and bombers: launch, flight on world ticks, and the explosion where they come down.
#include "battlefield/airborne.h"

#include "battlefield/battlefield.h"
#include "battlefield/explosions.h"

void spawnAirborne(int32_t kind, int32_t a, int32_t b, int32_t c)
{
    Airborne o{kind, 0, a, b, c, 0};  // members a kind does not use stay 0
    if (kind == Shell) o.originY = b;
    bf.airborne.append(o);
}

void spawnShell()
{
    const int32_t x = static_cast<int32_t>(randomBelow(6));
    const int32_t y = static_cast<int32_t>(randomBelow(20));
    const int32_t limit = static_cast<int32_t>(randomBelow(30));
    spawnAirborne(Shell, 80 + x, 5 + y, 5 + limit);
}

void spawnBomber() { spawnAirborne(Bomber, 73, 1 + static_cast<int32_t>(randomBelow(21)), 4); }

void removeAirborne(size_t i) { bf.airborne.removeAt(i); }

void updateAirborne(size_t i)
{
    Airborne& o = bf.airborne[i];
    if (o.kind == Shell) {
        if (bf.tick == 0) {
            if (o.steps < o.limit) {
                --o.x;
                --o.y;
                ++o.steps;
            } else {
                --o.x;
                ++o.y;
            }
        }
        // Tested on every frame: a shell whose first update is not a world tick bursts where it
        // was launched.
        if (o.y == o.originY) {
            explodeAt(o.x, o.y);
            removeAirborne(i);
        }
    } else if (o.kind == Bomb) {
        if (bf.tick != 0) return;
        if (o.steps < o.limit) {
            ++o.y;
            ++o.steps;
        } else {
            explodeAt(o.x, o.y);
            removeAirborne(i);
        }
    } else if (o.kind == Bomber) {
        if (bf.tick != 0) return;
        if (o.x > 4) {
            --o.x;
            // The bomb joins the end of the list, so this same pass makes its first fall.
            if (randomBelow(5) == 0) spawnAirborne(Bomb, o.x, o.y, o.limit);
        } else {
            removeAirborne(i);
        }
    }
}
