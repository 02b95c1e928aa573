// The replay: the level loop on the recording's keys, the watcher's controls, and the line that says
// what is shown.
#include "app/replay.h"

#include <cstdio>
#include <cstring>

#include "app/play.h"
#include "app/session.h"
#include "battlefield/battlefield.h"
#include "battlefield/draw.h"
#include "battlefield/levels.h"
#include "console/console.h"
#include "console/keycodes.h"
#include "system/clock.h"

namespace {

constexpr int FastestSpeed = 16;
constexpr int ScreenHoldFrames = 150;  // a text screen between levels, in frames of play

struct Watch {
    size_t nextKey = 0;    // replayLevel: the recording's key of the next frame
    int speed = 1;         // takeControls: frames played every 10 ms
    bool paused = false;   // takeControls
    bool stepOne = false;  // takeControls: one frame to play while paused
    bool ended = false;    // takeControls, replayLevel (the recording ran out)
    bool ranOut = false;   // replayLevel: the recording ran out in play
    char shown[80] = "";   // tellWatcher: the line last shown
};

Watch watch;

void tellWatcher(const char* state)
{
    char line[80];
    std::snprintf(line, sizeof line, "QUENDRAX replay %dx%s%s", watch.speed, state[0] ? ", " : "", state);
    if (std::strcmp(line, watch.shown) == 0) return;
    std::snprintf(watch.shown, sizeof watch.shown, "%s", line);
    showWatchLine(line);
}

void showState() { tellWatcher(watch.paused ? "paused" : ""); }

// The watch line at the end: plain, or what differs from the recorded end where it fits on the line
// (all of it is said again on leaving).
void tellEnd(const char* plain)
{
    constexpr size_t Room = sizeof watch.shown - 1 - sizeof "QUENDRAX replay 16x, " + 1;
    const std::string mismatch = replayMismatch();
    const std::string said = mismatch + "; any key";
    if (mismatch.empty()) tellWatcher(plain);
    else tellWatcher(said.size() <= Room ? said.c_str() : "not as recorded (said on leaving); any key");
}

// Acts on every key the watcher has pressed since the last look.
void takeControls()
{
    for (;;) {
        const int key = readKey();
        if (key == NoKey) break;
        if (key == ' ') watch.paused = !watch.paused;
        else if ((key == '+' || key == '=' || key == KeyPadPlus) && watch.speed < FastestSpeed)
            watch.speed *= 2;
        else if ((key == '-' || key == KeyPadMinus) && watch.speed > 1) watch.speed /= 2;
        else if ((key == '.' || key == KeyPadPoint) && watch.paused) watch.stepOne = true;
        else if (key == EscKey || key == 'q' || key == 'Q') watch.ended = true;
    }
    showState();
}

// Frames to play in this 10 ms.
int framesNow()
{
    if (!watch.paused) return watch.speed;
    const bool one = watch.stepOne;
    watch.stepOne = false;
    return one ? 1 : 0;
}

}  // namespace

FrameResult replayLevel()
{
    beginPlay();
    watch.shown[0] = '\0';  // the text screen before may have wiped the line: it is said again
    const Recording& r = session.watched;
    for (;;) {
        const uint32_t t0 = tickCount();
        drawBattlefield();
        flushFrame();
        takeControls();
        if (watch.ended) return FrameGoOn;
        for (int n = framesNow(); n > 0; --n) {
            if (watch.nextKey >= r.keys.size()) {
                // A recording that stops in play (its game was killed) ends there, on its last frame.
                watch.ended = true;
                watch.ranOut = true;
                tellEnd("end of the recording: any key");
                setNoDelay(false);
                readKey();
                return FrameGoOn;
            }
            const FrameResult result = stepFrame(r.keys[watch.nextKey++]).result;
            if (result != FrameGoOn) return result;
        }
        paceFrame(t0);
    }
}

void holdReplayScreen(bool last)
{
    if (watch.ended) return;
    watch.shown[0] = '\0';
    if (last) {
        tellEnd("the end: any key");
        readKey();
        return;
    }
    setNoDelay(true);
    for (int held = 0; held < ScreenHoldFrames && !watch.ended;) {
        const uint32_t t0 = tickCount();
        takeControls();
        held += framesNow();
        paceFrame(t0);
    }
}

bool replayEnded() { return watch.ended; }

std::string replayMismatch()
{
    if (watch.ended && !watch.ranOut) return "";
    const char* outcome = watch.ranOut ? "playing" : bf.level > LastLevel ? "completed" : "lost";
    return endMismatch(session.watched, outcome, bf.level, bf.score, watch.nextKey);
}

void resetReplay()
{
    watch = Watch{};
    showWatchLine(nullptr);
}
