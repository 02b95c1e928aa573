// The page's side of the web console: functions of web/quendrax_page.js, called from C++.
#pragma once

#include <cstdint>

extern "C" {
// Sets up the canvas, the alert box and the key listener.
void quendrax_page_open();
// The game has ended: the page starts it again from the title.
void quendrax_page_close();
// Shows 25 rows of 80 cells, row 0 first, each packed as webCell packs it; only changed cells are drawn.
void quendrax_page_show(const uint32_t* cells);
// Gives the browser its turn until at most the moment the count reaches target; returns at once when
// that is less than a millisecond away, or not ahead within a second.
void quendrax_page_nap_until(uint32_t target);
// Returns once a key has been given to the console (at once if one has been since the last call).
void quendrax_page_wait_key();
// Whether the page is hidden (another tab, a minimised window), and a wait until it is shown again.
int quendrax_page_hidden();
void quendrax_page_wait_visible();
// Shows the alert box over the screen and returns once the player has dismissed it.
void quendrax_page_alert(const char* text, const char* caption, const char* detail);
}
