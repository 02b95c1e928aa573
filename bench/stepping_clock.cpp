// The terminal benchmark's clock: 10 ms more at every reading, so the frame loop never waits.
#include "system/clock.h"

namespace {

uint32_t now = 0;

}  // namespace

uint32_t tickCount()
{
    now += 10;
    return now;
}
