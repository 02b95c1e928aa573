// Explosions, the fire that carries them from mine to mine, fragments in flight, and deaths.
#include "battlefield/explosions.h"

#include "battlefield/battlefield.h"

void explodeAt(int32_t x, int32_t y)
{
    if (onField(x, y)) cellAt(x, y).mine = 0;
    scatterFragments(x, y, Shrapnel);
    // Columns outer, rows inner; cells off the field draw nothing.
    for (int32_t cx = x - 1; cx <= x + 1; ++cx)
        for (int32_t cy = y - 1; cy <= y + 1; ++cy)
            if (onField(cx, cy)) cellAt(cx, cy).fire = static_cast<uint8_t>(1 + randomBelow(3));
}

void scatterFragments(int32_t x, int32_t y, int32_t kind)
{
    uint32_t n = randomBelow(5);
    bool used[8] = {};
    // A repeated heading wastes its attempt; attempts are not made up.
    for (uint32_t attempt = 0; attempt < n + 1; ++attempt) {
        uint32_t d = randomBelow(8);
        if (used[d]) continue;
        used[d] = true;
        spawnFragment(x, y, kind, static_cast<int32_t>(d));
    }
}

void spawnFragment(int32_t x, int32_t y, int32_t kind, int32_t heading)
{
    Fragment f{kind, x, y, heading, -1};
    if (kind == Shrapnel) f.range = static_cast<int32_t>(5 + randomBelow(3));
    else if (kind == Gore) f.range = static_cast<int32_t>(1 + randomBelow(2));
    bf.fragments.append(f);
}

namespace {

// Frees fragment i and closes the gap, keeping the others' order. Draws nothing.
void removeFragment(size_t i) { bf.fragments.removeAt(i); }

// Soldier j dies where a fragment struck it, at (x, y): a body there, then removed. Draws nothing.
void killByHit(int32_t x, int32_t y, size_t j)
{
    if (bf.soldiers[j].kind == Player) bf.deathCountdown = 1;
    cellAt(x, y).body = 1;
    bf.soldiers.removeAt(j);
}

// Soldier j dies by blast or fire: blood on its cell and a scatter of gore (its draws), then removed.
// Either death of the player starts the death countdown.
void killByBlast(size_t j)
{
    if (bf.soldiers[j].kind == Player) bf.deathCountdown = 1;
    const int32_t sx = bf.soldiers[j].x, sy = bf.soldiers[j].y;
    cellAt(sx, sy).blood = 1;
    scatterFragments(sx, sy, Gore);
    bf.soldiers.removeAt(j);
}

}  // namespace

void updateFragment(size_t i)
{
    Fragment& f = bf.fragments[i];
    const int32_t fx = f.x, fy = f.y;

    // Hit: the first soldier on the fragment's cell before it moves.
    for (size_t j = 0; j < bf.soldiers.length(); ++j) {
        const Soldier& s = bf.soldiers[j];
        if (s.x != fx || s.y != fy) continue;
        const int32_t kind = f.kind;
        if (kind == Shrapnel) {
            if (randomBelow(2) == 0) killByBlast(j);
            else killByHit(fx, fy, j);
        } else if (kind == Gore) {
            if (randomBelow(2) == 1) killByHit(fx, fy, j);
        } else {
            killByHit(fx, fy, j);
        }
        // The gore of a blast death was appended behind, so index i is still this fragment.
        removeFragment(i);
        return;
    }

    // Rest.
    if (f.range == 0) {
        if (f.kind == Shrapnel) {
            if (randomBelow(2) == 1) cellAt(fx, fy).scorch = 1;
            if (randomBelow(2) == 1) cellAt(fx, fy).blood = 1;
        } else if (f.kind == Gore) {
            if (randomBelow(2) == 1) cellAt(fx, fy).blood = 1;
        }
        removeFragment(i);
        return;
    }

    // Flight.
    if (!onField(fx, fy)) {
        removeFragment(i);
        return;
    }
    if (bf.tick == 0) {
        if (f.range > 0) --f.range;
        f.x += headingDx[f.heading];
        f.y += headingDy[f.heading];
    }
    if (!onField(f.x, f.y)) removeFragment(i);
}

void burnCell(int32_t x, int32_t y)
{
    if (cellAt(x, y).fire == 0) return;
    if (cellAt(x, y).mine && randomBelow(10) == 0) explodeAt(x, y);
    // The soldier that moves into a freed slot is not examined in this call.
    for (size_t j = 0; j < bf.soldiers.length(); ++j) {
        const Soldier& s = bf.soldiers[j];
        if (s.x == x && s.y == y) killByBlast(j);
    }
    FieldCell& c = cellAt(x, y);
    --c.fire;
    if (c.fire == 0 && randomBelow(2) == 0) c.scorch = 1;
}

void checkMine(size_t i)
{
    const Soldier& s = bf.soldiers[i];
    if (cellAt(s.x, s.y).mine == 1) explodeAt(s.x, s.y);
}
