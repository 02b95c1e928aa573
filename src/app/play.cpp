// The play loop: the frame around the rules' step, the pause, and the pacing on the clock.
#include "app/play.h"

#include <cstring>

#include "app/session.h"
#include "battlefield/draw.h"
#include "console/console.h"
#include "console/keycodes.h"
#include "console/layouts.h"
#include "console/screen.h"
#include "system/clock.h"

namespace {

constexpr uint32_t FrameMilliseconds = 10;

bool isPauseKey(int code) { return code == 'p' || code == 'P' || code == PauseKey; }

// The words over the field while play holds, as the page shows them.
const char* const pauseLines[] = {"                        ", "         PAUSED         ",
                                  "  Press a key to go on  ", "                        "};
constexpr int PauseTop = 10;

// Holds the frame shown: the words over it, the wait for any key (which does nothing else), the frame
// again without them. No frame passes meanwhile, so the game goes on as if there had been no pause.
void holdPaused()
{
    setColour(White, Blue, true);
    int row = PauseTop;
    for (const char* line : pauseLines)
        putText(row++, (ScreenColumns - static_cast<int>(std::strlen(line))) / 2, line);
    refreshScreen();
    showWatchLine("QUENDRAX paused: press a key to go on");
    setNoDelay(false);
    readKey();
    setNoDelay(true);
    showWatchLine(nullptr);
    flushFrame();
}

// The frame's key as the rules are to see it: the pause keys hold play and are read past, and the letter
// block is read on the player's layout where the console sees only characters.
uint8_t readKeyByte()
{
    int code = readKey();
    while (isPauseKey(code)) {
        holdPaused();
        code = readKey();
    }
    if (code == NoKey) return NoKeyByte;
    return keyByte(keysByPlace() ? code : keyAtPlace(*session.layout, code));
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
