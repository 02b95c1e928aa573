// The page's side of the web console: functions of web/quendrax_page.js (the watch line's of
// web/quendrax_replay.js), called from C++.
#pragma once

#include <cstdint>

extern "C" {
// Sets up the canvas, the alert box, the pad and the listeners on the first call; later calls (a new
// game) keep them and show the game as at the start.
void quendrax_page_open();
// The game has ended: the page starts the next one at the title, in place, without loading anything.
void quendrax_page_close();
// Hands over 25 rows of 80 cells, row 0 first, each packed as webCell packs it. The canvas is painted
// at the next display frame with the latest cells handed over, only the cells that changed.
void quendrax_page_show(const uint32_t* cells);
// Gives the browser its turn until at most the moment the count reaches target; returns at once when
// that is less than a millisecond away, or not ahead within a second.
void quendrax_page_nap_until(uint32_t target);
// Returns once a key has been given to the console (at once if one has been since the last call).
void quendrax_page_wait_key();
// The game is in play (1: keys read without waiting, a pause may hold it) or on a text screen (0).
void quendrax_page_play(int on);
// Whether play is to hold still (paused by the player, the window left or the page hidden), and a
// wait until the player goes on.
int quendrax_page_held();
void quendrax_page_hold();
// Shows the alert box over the screen and returns once the player has dismissed it.
void quendrax_page_alert(const char* text, const char* caption, const char* detail);
// The watch line under the screen (web/quendrax_replay.js); nullptr hides it.
void quendrax_page_watch_line(const char* text);
}
