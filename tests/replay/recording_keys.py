"""A recording file read by the tests' own reading of its format (doc/recording-format.md), for
recordings whose keys all lie in the driver's notation: their seed, keys and stated frames."""
import re

# One key or a run of it: \N before a key repeats it N times, \xHH is a key by its byte.
KEY = re.compile(r"\\(\d+)(\\x[0-9a-f]{2}|[^\\])|(\\x[0-9a-f]{2}|[^\\])")


def read_recording(path):
    """(seed, keys, frames) as the file states them, keys one character a frame; frames is None for a
    recording with no end line."""
    seed, keys, frames = None, "", None
    with open(path) as f:
        for line in f.read().splitlines():
            name, _, rest = line.partition(" ")
            if name == "seed":
                seed = rest
            elif name == "keys":
                for m in KEY.finditer(rest):
                    token = m.group(2) or m.group(3)
                    key = chr(int(token[2:], 16)) if token.startswith("\\x") else token
                    keys += key * (int(m.group(1)) if m.group(1) else 1)
            elif name == "end":
                frames = rest.split()[1]
    return seed, keys, frames
