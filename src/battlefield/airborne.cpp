// Shells, bombs and bombers: launch, flight on world ticks, and the explosion where they come down.
#include "battlefield/airborne.h"

#include "battlefield/battlefield.h"
#include "battlefield/explosions.h"

namespace {

// A shell is launched from just beyond the right edge, in one of six columns and twenty rows, and
// climbs for 5 to 34 moves before it comes down as many.
constexpr int32_t ShellFirstColumn = FieldWidth;
constexpr uint32_t ShellColumns = 6;
constexpr int32_t ShellFirstRow = 5;
constexpr uint32_t ShellRows = 20;
constexpr int32_t ShellFewestClimbs = 5;
constexpr uint32_t ShellClimbChoices = 30;

// A bomber enters on a column near the right edge, in one of rows 1 to 21, and leaves once it reaches
// its last column.
constexpr int32_t BomberEntryColumn = 73;
constexpr int32_t BomberLastColumn = 4;
constexpr int32_t BomberFirstRow = 1;
constexpr uint32_t BomberRows = 21;
// The falls a bomber's bombs make before they burst, and its chance of a drop: 1 in 5 each move.
constexpr int32_t BombFalls = 4;
constexpr uint32_t BombDropOdds = 5;

// Frees object i and closes the gap, keeping the others' order. Draws nothing.
void removeAirborne(size_t i) { bf.airborne.removeAt(i); }

}  // namespace

void spawnAirborne(int32_t kind, int32_t x, int32_t y, int32_t limit)
{
    Airborne o{kind, 0, x, y, limit, 0};  // members a kind does not use stay 0
    if (kind == Shell) o.originY = y;
    bf.airborne.append(o);
}

void spawnShell()
{
    const int32_t column = static_cast<int32_t>(randomBelow(ShellColumns));
    const int32_t row = static_cast<int32_t>(randomBelow(ShellRows));
    const int32_t climbs = static_cast<int32_t>(randomBelow(ShellClimbChoices));
    spawnAirborne(Shell, ShellFirstColumn + column, ShellFirstRow + row, ShellFewestClimbs + climbs);
}

void spawnBomber()
{
    const int32_t row = static_cast<int32_t>(randomBelow(BomberRows));
    spawnAirborne(Bomber, BomberEntryColumn, BomberFirstRow + row, BombFalls);
}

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
        if (o.x > BomberLastColumn) {
            --o.x;
            // The bomb joins the end of the list, so this same pass makes its first fall.
            if (randomBelow(BombDropOdds) == 0) spawnAirborne(Bomb, o.x, o.y, o.limit);
        } else {
            removeAirborne(i);
        }
    }
}
