// Level generation, in the game's exact order of steps and of random draws.
#include "battlefield/generate.h"

#include "battlefield/battlefield.h"

namespace {

bool columnZeroFullyMined()
{
    for (int y = 0; y < FieldHeight; ++y)
        if (!cellAt(0, y).mine) return false;
    return true;
}

void placePlayer()
{
    Soldier player{Player, 0, 0};
    if (columnZeroFullyMined()) {
        // No free row: redrawing would never end. Draw the row once and clear its mine, so the
        // player still starts on a safe cell of column 0.
        int32_t y = static_cast<int32_t>(randomBelow(FieldHeight));
        cellAt(0, y).mine = 0;
        player.y = static_cast<uint16_t>(y);
    } else {
        int32_t y;
        do {
            y = static_cast<int32_t>(randomBelow(FieldHeight));
        } while (cellAt(0, y).mine);
        player.y = static_cast<uint16_t>(y);
    }
    bf.soldiers.append(player);
}

// The bound is drawn before every placement and once more after the last; the comparison is
// unsigned, as the count is.
void placeSoldiers(SoldierKind kind, int32_t spread, int32_t base)
{
    if (spread == -1) return;
    uint32_t placed = 0;
    for (;;) {
        uint32_t bound = randomBelow(static_cast<uint32_t>(spread)) + static_cast<uint32_t>(base);
        if (!(placed < bound)) return;
        int32_t x, y;
        do {  // column 79 is never mined, so this ends
            x = static_cast<int32_t>(randomBelow(FieldWidth));
            y = static_cast<int32_t>(randomBelow(FieldHeight));
        } while (cellAt(x, y).mine);
        bf.soldiers.append(Soldier{kind, static_cast<uint16_t>(x), static_cast<uint16_t>(y)});
        ++placed;
    }
}

}  // namespace

void generateLevel()
{
    for (FieldCell& c : bf.field) {
        c.mine = c.scorch = c.blood = c.fire = 0;  // body marks stay
    }
    for (int x = 0; x < GoalColumn; ++x)
        for (int y = 0; y < FieldHeight; ++y)
            if (static_cast<int32_t>(randomBelow(100)) < bf.settings.mineChance) cellAt(x, y).mine = 1;
    placePlayer();
    const LevelSettings& s = bf.settings;
    placeSoldiers(Wanderer, s.wandererSpread, s.wandererBase);
    placeSoldiers(Chaser, s.chaserSpread, s.chaserBase);
    placeSoldiers(Gunner, s.gunnerSpread, s.gunnerBase);
}
