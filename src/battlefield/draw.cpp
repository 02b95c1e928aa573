// The looks table and the drawing order: goal line, field marks, fragments, soldiers, the sky. Each
// cell is written with its kind (a soldier's, or plain) beside its look.
// Drawing only reads the battlefield; it never draws a random number and allocates nothing.
#include "battlefield/draw.h"

#include <cstddef>
#include <cstring>

#include "battlefield/battlefield.h"
#include "console/framebuffer.h"

namespace {

struct Look {
    uint8_t glyph, fg, bg, bold;
};

const Look blankLook = {0, Black, Black, 0};  // a cell with nothing on it
const Look goalLook = {219, Blue, Black, 1};
const Look mineLook = {4, White, Black, 0};
const Look scorchLook = {176, Brown, Black, 0};
const Look bloodLook = {176, Red, Black, 0};
const Look bodyLook = {1, Black, Red, 0};
const Look fireLook = {176, Brown, Black, 1};
const Look fragmentLooks[3] = {
    {42, Brown, Black, 1},   // Shrapnel
    {38, Red, Black, 0},     // Gore
    {249, Brown, Black, 1},  // Bullet
};
// A soldier's look, and the kind of cell it makes for a console without colours.
struct SoldierLook {
    Look look;
    CellKind kind;
};
const SoldierLook soldierLooks[5] = {
    {{0, Black, Black, 0}, PlainCell},     // no kind 0
    {{2, Blue, Black, 0}, PlayerCell},     // Player
    {{2, Green, Black, 0}, WandererCell},  // Wanderer
    {{2, Brown, Black, 0}, ChaserCell},    // Chaser
    {{2, Brown, Black, 1}, GunnerCell},    // Gunner
};
const Look shellLook = {174, Brown, Black, 1};
const Look bombLook = {157, Red, Black, 0};

// The bomber's nine cells, in drawing order, around its centre.
struct BomberCell {
    int dx, dy;
    Look look;
};
const BomberCell bomberCells[9] = {
    {-3, 0, {220, White, Black, 0}}, {-2, 0, {220, White, Black, 0}}, {-1, 0, {223, Blue, White, 1}},
    {0, 0, {219, White, Black, 0}},  {1, 0, {220, White, Black, 0}},  {2, 0, {220, White, Black, 0}},
    {3, 0, {219, White, Black, 0}},  {0, -1, {219, White, Black, 0}}, {0, 1, {219, White, Black, 0}},
};

inline void put(int32_t x, int32_t y, const Look& l, CellKind kind = PlainCell)
{
    putCell(x, y, l.glyph, l.fg, l.bg, l.bold, kind);
}

// A look as the first four bytes of its frame-buffer cell (all but the kind), stored in one move.
static_assert(offsetof(ScreenCell, kind) == 4, "the look comes first in a cell, its kind after it");
inline uint32_t packed(const Look& l)
{
    const uint8_t bytes[4] = {l.glyph, l.fg, l.bg, l.bold};
    uint32_t u;
    std::memcpy(&u, bytes, sizeof u);
    return u;
}

// The airborne objects in list order over what is drawn; a shell only inside columns 1..79 and rows
// 1..24.
void drawAirborne()
{
    for (size_t i = 0; i < bf.airborne.length(); ++i) {
        const Airborne& o = bf.airborne[i];
        if (o.kind == Shell) {
            // Its own test: column 0 and row 0 are on the field but not drawn.
            if (o.x > 0 && o.x < FieldWidth && o.y > 0 && o.y < FieldHeight) put(o.x, o.y, shellLook);
        } else if (o.kind == Bomb) {
            put(o.x, o.y, bombLook);
        } else if (o.kind == Bomber) {
            for (const BomberCell& b : bomberCells) put(o.x + b.dx, o.y + b.dy, b.look);
        }
    }
}

}  // namespace

void drawBattlefield()
{
    // The blank frame, the goal line and the field marks, in one pass that writes every cell once. Each
    // look replaces the whole cell, so a cell ends as its topmost mark (scorch over a mine, blood over
    // scorch, a body over blood, fire over all), else the goal line's block on its column, else blank:
    // what clearing, drawing the goal line and then each mark in turn would leave. The marks are
    // chosen without a branch, whose guesses a field of scattered mines would keep foiling.
    for (int x = 0; x < FieldWidth; ++x) {
        const uint32_t under = packed(x == GoalColumn ? goalLook : blankLook);
        for (int y = 0; y < FieldHeight; ++y) {
            const FieldCell& c = cellAt(x, y);
            uint32_t shown = under;
            shown = c.mine == 1 ? packed(mineLook) : shown;
            shown = c.scorch == 1 ? packed(scorchLook) : shown;
            shown = c.blood == 1 ? packed(bloodLook) : shown;
            shown = c.body == 1 ? packed(bodyLook) : shown;
            shown = c.fire > 0 ? packed(fireLook) : shown;
            ScreenCell& cell = frameBuffer.cells[cellIndex(x, y)];
            std::memcpy(&cell, &shown, sizeof shown);
            cell.kind = PlainCell;  // no field mark is a soldier
        }
    }
    for (size_t i = 0; i < bf.fragments.length(); ++i) {
        const Fragment& f = bf.fragments[i];
        if (f.kind >= 0 && f.kind < 3) put(f.x, f.y, fragmentLooks[f.kind]);
    }
    for (size_t i = 0; i < bf.soldiers.length(); ++i) {
        const Soldier& s = bf.soldiers[i];
        if (s.kind >= Player && s.kind <= Gunner)
            put(s.x, s.y, soldierLooks[s.kind].look, soldierLooks[s.kind].kind);
    }
    drawAirborne();
}
