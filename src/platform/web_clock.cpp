// The millisecond clock of the web page: the page's high-resolution time, and a nap that gives the
// browser its turn (Asyncify unwinds the game's stack meanwhile and winds it again on waking).
#include <emscripten.h>

#include "platform/clock.h"

// web/quendrax_page.js: the page's time in whole milliseconds, 32 bits, wrapping.
extern "C" uint32_t quendrax_page_clock();

uint32_t tickCount() { return quendrax_page_clock(); }

void napUntil(uint32_t target)
{
    const uint32_t ahead = target - tickCount();  // wraps like the count
    if (ahead == 0 || ahead > 1000) return;
    emscripten_sleep(ahead);
}
