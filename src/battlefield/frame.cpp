// The rules of one frame: its steps in their order, on the key the frame was given.
#include "battlefield/frame.h"

#include "battlefield/airborne.h"
#include "battlefield/battlefield.h"
#include "battlefield/behaviours.h"
#include "battlefield/explosions.h"
#include "battlefield/keys.h"
#include "console/keycodes.h"

namespace {

// The tick counts frames round from 0, the world tick on which soldiers take turns and the sky moves.
constexpr int FramesPerWorldTick = 15;
// The last value of the death countdown with the level still going on; it rises once a world tick.
constexpr int32_t LastCountdownValue = 10;

// Keys and the goal test act on the player's soldier only; once it is dead they act on nobody.
bool playerLeads() { return bf.soldiers.length() > 0 && bf.soldiers[0].kind == Player; }

void stepPlayer(uint8_t key)
{
    if (playerLeads()) stepSoldier(key, 0);
}

void takeTurns()
{
    if (bf.tick != 0) return;
    for (size_t i = 0; i < bf.soldiers.length(); ++i) runBehaviour(i);
}

void rollLaunches()
{
    // Both rolls draw on every frame, whatever the chances.
    if (static_cast<int32_t>(randomBelow(100)) < bf.settings.shellChance) spawnShell();
    if (static_cast<int32_t>(randomBelow(100)) < bf.settings.bomberChance) spawnBomber();
}

void minePass()
{
    for (size_t i = 0; i < bf.soldiers.length(); ++i) checkMine(i);
}

// Only burning cells have anything to do; the test is burnCell's own first one, made at the same
// moment of the pass, so fire spread by an explosion during the pass is found just the same.
void burnPass()
{
    for (int x = 0; x < FieldWidth; ++x)
        for (int y = 0; y < FieldHeight; ++y)
            if (cellAt(x, y).fire != 0) burnCell(x, y);
}

void fragmentPass()
{
    for (size_t i = 0; i < bf.fragments.length(); ++i) updateFragment(i);
}

void airbornePass()
{
    for (size_t i = 0; i < bf.airborne.length(); ++i) updateAirborne(i);
}

void clearLevelLists()
{
    bf.soldiers.clear();
    bf.fragments.clear();
}

bool playerOnGoal() { return playerLeads() && bf.soldiers[0].x == GoalColumn; }

void drainScore()
{
    bf.score = wrapAdd(bf.score, -1);
    if (bf.score < bf.settings.scoreFloor) bf.score = bf.settings.scoreFloor;
}

void advanceTick() { bf.tick = static_cast<int16_t>((bf.tick + 1) % FramesPerWorldTick); }

// True when the countdown has run out.
bool advanceCountdown()
{
    if (bf.deathCountdown > 0 && bf.tick == 0) {
        ++bf.deathCountdown;
        return bf.deathCountdown > LastCountdownValue;
    }
    return false;
}

}  // namespace

void beginLevelPlay() { bf.tick = 0; }

FrameStep stepFrame(uint8_t key)
{
    translateKey(key);
    stepPlayer(key);
    takeTurns();
    rollLaunches();
    minePass();
    burnPass();
    fragmentPass();
    airbornePass();
    if (key == EscKey) {
        clearLevelLists();
        return {FrameLost, false};
    }
    if (playerOnGoal()) {
        clearLevelLists();
        return {FrameWon, false};
    }
    drainScore();
    // The pace falls here, between the score and the tick; it changes nothing the rules look at, so the
    // play loop waits once the step is over.
    advanceTick();
    if (advanceCountdown()) return {FrameLost, true};
    return {FrameGoOn, true};
}
