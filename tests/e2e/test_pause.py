"""Pause and the keyboard layout in the real terminal: P holds play with PAUSED over the field, no frame
passes (the pane and the record file stay as they are), any key goes on and does nothing else; the
letters typed on AZERTY reach the recording as the steps of their places, and the title says the layout."""
import os
import subprocess
import sys
import time
import unittest

from harness import GAME, Pane, shell_quote

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "replay"))
from recording_keys import read_recording  # noqa: E402

SIM = os.environ.get("QUENDRAX_SIM", "")


def field(pane):
    return "\n".join(pane.lines()[:25])


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class Pause(unittest.TestCase):
    def test_p_holds_the_frame_and_the_recording_and_a_key_goes_on(self):
        command = "%s --seed 21 --record game.quendrax" % shell_quote(GAME)
        with Pane(command=command) as pane:
            path = os.path.join(pane.cwd, "game.quendrax")
            pane.wait_text("HIGHSCORE:")
            pane.literal("x")
            pane.wait_for(lambda s: "HIGHSCORE" not in s, 5, "play")
            time.sleep(1.2)  # a save of the record file or more behind
            pane.literal("p")
            held = pane.wait_text("PAUSED")
            self.assertIn("Press a key to go on", held)
            recorded = read_bytes(path)
            # Two seconds of play would move soldiers and save the record file twice.
            time.sleep(2.0)
            self.assertEqual(field(pane), "\n".join(held.split("\n")[:25]), "no frame passed")
            self.assertEqual(read_bytes(path), recorded, "nothing recorded while paused")
            pane.literal("k")
            pane.wait_for(lambda s: "PAUSED" not in s, 5, "play again")
            pane.wait_for(lambda s: read_bytes(path) != recorded, 5, "the record file saved again")
            pane.keys("Escape")
            over = pane.wait_text("GAME OVER")
            pane.literal("w")
            self.assertEqual(pane.exit_status(), 0)
            _, keys, frames = read_recording(path)
            self.assertEqual(len(keys), int(frames))
            self.assertNotIn("p", keys)
            self.assertNotIn("k", keys)
            if SIM:
                p = subprocess.run([SIM, "--replay", path], stdout=subprocess.PIPE, text=True, timeout=60)
                state = dict(line.split(" ", 1) for line in p.stdout.splitlines()[:8])
                self.assertIn("SCORE: %s" % state["score"], over)


class Layout(unittest.TestCase):
    def test_azerty_letters_reach_the_recording_as_the_steps_of_their_places(self):
        command = "%s --seed 21 --layout azerty --record game.quendrax" % shell_quote(GAME)
        with Pane(command=command) as pane:
            path = os.path.join(pane.cwd, "game.quendrax")
            title = pane.wait_text("HIGHSCORE:")
            self.assertIn("AZERTY letters: a z e / q d / w x c", title)
            pane.literal("x")
            pane.wait_for(lambda s: "HIGHSCORE" not in s, 5, "play")
            # AZERTY's keys in the places of Q, W, Z and A, then its z and w: up-left, up, down-left, left.
            for key in "azwq":
                pane.literal(key)
                time.sleep(0.1)
            pane.keys("Escape")
            pane.wait_text("GAME OVER")
            pane.literal("w")
            self.assertEqual(pane.exit_status(), 0)
            _, keys, _ = read_recording(path)
            self.assertEqual([k for k in keys if k.isalpha()], list("qwza"))

    def test_the_title_says_nothing_of_qwerty(self):
        with Pane(command="%s --layout qwerty" % shell_quote(GAME)) as pane:
            title = pane.wait_text("HIGHSCORE:")
            self.assertNotIn("letters:", title)
            pane.literal("x")
            pane.keys("Escape")
            pane.wait_text("GAME OVER")
            pane.literal("w")
            self.assertEqual(pane.exit_status(), 0)


if __name__ == "__main__":
    unittest.main()
