// The millisecond clock of the web page: the page's high-resolution time.
#include "system/clock.h"

extern "C" {
// web/quendrax_clock.js: the page's time in whole milliseconds, 32 bits, wrapping.
uint32_t quendrax_page_clock();
}

uint32_t tickCount() { return quendrax_page_clock(); }
