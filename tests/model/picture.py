# The model's picture of the field: each cell's glyph and colours, drawn in the game's order.
"""The frame's picture, for the rules model (tests/model/model.py)."""

from field import BOMB, CELLS, CHASER, GOAL, GORE, HEIGHT, PLAYER, SHELL, SHRAPNEL, WANDERER, WIDTH

# Glyph code -> its picture.
GLYPH_PICTURES = {
    0: ' ', 1: '\u263A', 2: '\u263B', 4: '\u2666', 38: '&', 42: '*', 157: '\u00A5',
    174: '\u00AB', 176: '\u2591', 219: '\u2588', 220: '\u2584', 223: '\u2580', 249: '\u2219',
}


def draw(bf):
    glyph = bytearray(CELLS)
    fg = bytearray(CELLS)
    bg = bytearray(CELLS)
    bold = bytearray(CELLS)

    def put(x, y, g, f, b, bo):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            c = x * HEIGHT + y
            glyph[c], fg[c], bg[c], bold[c] = g, f, b, bo

    for y in range(HEIGHT):
        put(GOAL, y, 219, 1, 0, 1)
    for x in range(WIDTH):
        for y in range(HEIGHT):
            c = x * HEIGHT + y
            if bf.mine[c] == 1:
                put(x, y, 4, 7, 0, 0)
            if bf.scorch[c] == 1:
                put(x, y, 176, 6, 0, 0)
            if bf.blood[c] == 1:
                put(x, y, 176, 4, 0, 0)
            if bf.body[c] == 1:
                put(x, y, 1, 0, 4, 0)
            if bf.fire[c] > 0:
                put(x, y, 176, 6, 0, 1)
    for f in bf.fragments:
        if f[0] == SHRAPNEL:
            put(f[1], f[2], 42, 6, 0, 1)
        elif f[0] == GORE:
            put(f[1], f[2], 38, 4, 0, 0)
        else:
            put(f[1], f[2], 249, 6, 0, 1)
    for s in bf.soldiers:
        if s[0] == PLAYER:
            put(s[1], s[2], 2, 1, 0, 0)
        elif s[0] == WANDERER:
            put(s[1], s[2], 2, 2, 0, 0)
        elif s[0] == CHASER:
            put(s[1], s[2], 2, 6, 0, 0)
        else:
            put(s[1], s[2], 2, 6, 0, 1)
    for o in bf.airborne:
        x, y = o[1], o[2]
        if o[0] == SHELL:
            if 0 < x < 80 and 0 < y < 25:
                put(x, y, 174, 6, 0, 1)
        elif o[0] == BOMB:
            put(x, y, 157, 4, 0, 0)
        else:
            put(x - 3, y, 220, 7, 0, 0)
            put(x - 2, y, 220, 7, 0, 0)
            put(x - 1, y, 223, 1, 7, 1)
            put(x, y, 219, 7, 0, 0)
            put(x + 1, y, 220, 7, 0, 0)
            put(x + 2, y, 220, 7, 0, 0)
            put(x + 3, y, 219, 7, 0, 0)
            put(x, y - 1, 219, 7, 0, 0)
            put(x, y + 1, 219, 7, 0, 0)
    return glyph, fg, bg, bold
