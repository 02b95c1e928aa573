// Wanderers, Chasers and Gunners: random steps, pursuit of the first soldier, and aimed bullets.
#include "battlefield/behaviours.h"

#include <cstdlib>

#include "battlefield/battlefield.h"
#include "battlefield/explosions.h"
#include "battlefield/keys.h"

namespace {

// One step in a direction drawn from the eight (1 draw), through stepSoldier.
void randomStep(size_t index)
{
    // Numbered by the rows of the letter block, not by heading.
    static const char stepKeys[8] = {'q', 'w', 'e', 'a', 'd', 'z', 'x', 'c'};
    stepSoldier(static_cast<uint8_t>(stepKeys[randomBelow(8)]), index);
}

// A Gunner's action: draws once, aims and fires on 75 in 100, else takes a random step.
void gunnerBehaviour(size_t index)
{
    if (randomBelow(100) < 75) aimAndFire(index);
    else randomStep(index);
}

}  // namespace

void runBehaviour(size_t index)
{
    switch (bf.soldiers[index].kind) {
    case Wanderer:
        if (randomBelow(2) == 0) randomStep(index);
        break;
    case Chaser:
        if (randomBelow(2) == 0) chase(index);
        break;
    case Gunner:
        if (randomBelow(2) == 0) gunnerBehaviour(index);
        break;
    default:  // the player's own turn does nothing
        break;
    }
}

void chase(size_t index)
{
    if (randomBelow(2) == 0) {
        randomStep(index);
        return;
    }
    // Sweeps of four tests; positions are read afresh before every test, and the pursuit ends
    // with the first sweep in which a step was attempted, whether or not it moved.
    for (;;) {
        bool stepped = false;
        if (bf.soldiers[0].x < bf.soldiers[index].x && randomBelow(2) == 0) {
            stepSoldier('a', index);
            stepped = true;
        }
        if (bf.soldiers[0].x > bf.soldiers[index].x && randomBelow(2) == 0) {
            stepSoldier('d', index);
            stepped = true;
        }
        if (bf.soldiers[0].y < bf.soldiers[index].y && randomBelow(2) == 0) {
            stepSoldier('w', index);
            stepped = true;
        }
        if (bf.soldiers[0].y > bf.soldiers[index].y && randomBelow(2) == 0) {
            stepSoldier('x', index);
            return;
        }
        if (stepped) return;
        // On the target's own cell no test holds: the Chaser stays put.
        if (bf.soldiers[0].x == bf.soldiers[index].x && bf.soldiers[0].y == bf.soldiers[index].y) return;
    }
}

void aimAndFire(size_t index)
{
    const int32_t px = bf.soldiers[0].x, py = bf.soldiers[0].y;
    const int32_t gx = bf.soldiers[index].x, gy = bf.soldiers[index].y;
    if (px == gx && py < gy) spawnFragment(gx, gy - 1, Bullet, Up);
    else if (px == gx && py > gy) spawnFragment(gx, gy + 1, Bullet, Down);
    else if (py == gy && px < gx) spawnFragment(gx - 1, gy, Bullet, Left);
    else if (py == gy && px > gx) spawnFragment(gx + 1, gy, Bullet, Right);
    else if (std::abs(px - gx) == std::abs(py - gy)) {
        if (px < gx && py < gy) spawnFragment(gx - 1, gy - 1, Bullet, UpLeft);
        else if (px > gx && py < gy) spawnFragment(gx + 1, gy - 1, Bullet, UpRight);
        else if (px > gx && py > gy) spawnFragment(gx + 1, gy + 1, Bullet, DownRight);
        else if (px < gx && py > gy) spawnFragment(gx - 1, gy + 1, Bullet, DownLeft);
    }
}
