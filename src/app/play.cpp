// The play loop: the frame around the rules' step, and the pacing on the clock.
#include "app/play.h"

#include "app/session.h"
#include "battlefield/draw.h"
#include "console/console.h"
#include "console/keycodes.h"
#include "system/clock.h"

namespace {

constexpr uint32_t FrameMilliseconds = 10;

uint8_t readKeyByte()
{
    const int code = readKey();
    return code == NoKey ? NoKeyByte : keyByte(code);
}

}  // namespace

void beginPlay()
{
    setNoDelay(true);
    beginLevelPlay();
}

FrameResult playFrame()
{
    const uint32_t t0 = tickCount();
    drawBattlefield();
    flushFrame();
    const uint8_t key = readKeyByte();
    recordKey(key);
    const FrameStep step = stepFrame(key);
    if (step.paced) paceFrame(t0);
    return step.result;
}

FrameResult playLevel()
{
    beginPlay();
    for (;;) {
        const FrameResult r = playFrame();
        if (r != FrameGoOn) return r;
    }
}

// The rule's end conditions, all unsigned: 10 ms since t0, or a clock that has wrapped below t0.
// Between readings the processor is given away until the moment the count should reach t0 + 10.
void paceFrame(uint32_t t0)
{
    uint32_t now = tickCount();
    if (now - FrameMilliseconds >= t0) return;
    for (;;) {
        waitUntil(t0 + FrameMilliseconds);
        if (tickCount() < t0) return;
        if (tickCount() - FrameMilliseconds >= t0) return;
    }
}
