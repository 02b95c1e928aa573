"""What the page's tests know of the game: the native driver's state of a seed, seeds that suit a
test, a recording's link, the screen's lines and the contrast of its colours.

Environment: QUENDRAX_SIM (the native quendrax-sim)."""
import base64
import os
import subprocess
import zlib

SIM = os.environ.get("QUENDRAX_SIM", "build/quendrax-sim")
FRAMES_BETWEEN_STEPS = 40


def sim(*args):
    return subprocess.run([SIM] + [str(a) for a in args], stdout=subprocess.PIPE, check=True,
                          universal_newlines=True).stdout


def parse_state(text):
    state = {"soldiers": [], "mines": set()}
    for line in text.splitlines():
        words = line.split()
        if words[0] == "soldier":
            state["soldiers"].append((words[1], int(words[2]), int(words[3])))
        elif words[0] == "cell" and words[3] == "1":
            state["mines"].add((int(words[1]), int(words[2])))
        elif len(words) == 2 and words[1].lstrip("-").isdigit():
            state[words[0]] = int(words[1])
        elif words[0] == "outcome":
            state["outcome"] = words[1]
    return state


def path_from(start, moves):
    x, y = start
    cells = []
    for dx, dy in moves:
        x, y = x + dx, y + dy
        cells.append((x, y))
    return cells


KEY_OF_MOVE = {(0, -1): "8", (1, -1): "9", (1, 0): "6", (1, 1): "3", (0, 1): "2", (-1, 1): "1", (-1, 0): "4",
               (-1, -1): "7"}


def choose_seed(moves):
    """A seed whose first level lets the moves be played in peace: the player's path holds no mine and
    keeps well away from every other soldier, and the native driver, given the same steps between idle
    frames, ends with the player alive at the path's end."""
    for seed in range(1, 2000):
        start = parse_state(sim("--seed", seed, "--frames", 0))
        kind, x, y = start["soldiers"][0]
        cells = path_from((x, y), moves)
        if any(not (0 <= cx < 79 and 0 <= cy < 25) or (cx, cy) in start["mines"] for cx, cy in cells):
            continue
        if any(max(abs(sx - cx), abs(sy - cy)) < 12 for _, sx, sy in start["soldiers"][1:] for cx, cy in cells):
            continue
        keys = "".join("_" * FRAMES_BETWEEN_STEPS + KEY_OF_MOVE[move] for move in moves) + "_" * 400
        end = parse_state(sim("--seed", seed, "--frames", len(keys), "--keys", keys))
        if end["outcome"] == "playing" and end["countdown"] == 0 and end["soldiers"][0][:1] == ("Player",) \
                and end["soldiers"][0][1:] == cells[-1]:
            return seed, start
    raise AssertionError("no seed fits the planned steps")


def centred(row_text, text):
    column = 40 - (len(text) >> 1)
    return row_text == " " * column + text + " " * (80 - column - len(text))


def quiet_seed(frames):
    """A seed whose first level leaves the player standing, alive, for `frames` frames and more."""
    for seed in range(1, 2000):
        end = parse_state(sim("--seed", seed, "--frames", frames + 200))
        if end["outcome"] == "playing" and end["countdown"] == 0 and end["soldiers"][0][:1] == ("Player",):
            return seed
    raise AssertionError("no seed leaves the player alive standing still")


def link_code(text):
    """The fragment's code of a recording: raw deflate, then base64url without padding."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = packer.compress(text.encode()) + packer.flush()
    return base64.urlsafe_b64encode(packed).decode().rstrip("=")


def contrast(a, b):
    """The contrast ratio of two colours '#rrggbb', as WCAG reckons it: 1 to 21."""
    def luminance(colour):
        channels = [int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5)]
        r, g, b = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)
