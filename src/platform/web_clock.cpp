// The millisecond clock of the web page: the page's high-resolution time, and a nap that gives the
// browser its turn (Asyncify unwinds the game's stack meanwhile and winds it again on waking).
#include "platform/clock.h"

extern "C" {
// web/quendrax_page.js: the page's time in whole milliseconds, 32 bits, wrapping.
uint32_t quendrax_page_clock();
// Gives the browser its turn until the moment the count reaches target, on a timer, without reading
// the clock meanwhile; returns at once when target is not ahead within a second.
void quendrax_page_nap_until(uint32_t target);
}

uint32_t tickCount() { return quendrax_page_clock(); }

void napUntil(uint32_t target) { quendrax_page_nap_until(target); }
