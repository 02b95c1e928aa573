// The looks table and the drawing order: goal line, field marks, fragments, soldiers, the sky.
// Drawing only reads the battlefield; it never draws a random number and allocates nothing.
#include "battlefield/draw.h"

#include "battlefield/battlefield.h"
#include "console/framebuffer.h"

namespace {

struct Look {
    uint8_t glyph, fg, bg, bold;
};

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
const Look soldierLooks[5] = {
    {0, Black, Black, 0},  // no kind 0
    {2, Blue, Black, 0},   // Player
    {2, Green, Black, 0},  // Wanderer
    {2, Brown, Black, 0},  // Chaser
    {2, Brown, Black, 1},  // Gunner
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

inline void put(int32_t x, int32_t y, const Look& l) { putCell(x, y, l.glyph, l.fg, l.bg, l.bold); }

}  // namespace

void drawBattlefield()
{
    clearFrame();
    for (int y = 0; y < FieldHeight; ++y) put(GoalColumn, y, goalLook);
    // Within a cell: scorch over a mine, blood over scorch, a body over blood, fire over all.
    for (int x = 0; x < FieldWidth; ++x) {
        for (int y = 0; y < FieldHeight; ++y) {
            const FieldCell& c = cellAt(x, y);
            if (c.mine == 1) put(x, y, mineLook);
            if (c.scorch == 1) put(x, y, scorchLook);
            if (c.blood == 1) put(x, y, bloodLook);
            if (c.body == 1) put(x, y, bodyLook);
            if (c.fire > 0) put(x, y, fireLook);
        }
    }
    for (size_t i = 0; i < bf.fragments.length(); ++i) {
        const Fragment& f = bf.fragments[i];
        if (f.kind >= 0 && f.kind < 3) put(f.x, f.y, fragmentLooks[f.kind]);
    }
    for (size_t i = 0; i < bf.soldiers.length(); ++i) {
        const Soldier& s = bf.soldiers[i];
        if (s.kind >= Player && s.kind <= Gunner) put(s.x, s.y, soldierLooks[s.kind]);
    }
    drawAirborne();
}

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
