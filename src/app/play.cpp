// The play loop: the frame around the rules' step, the pause, the keyless frames stepped ahead while
// nothing comes, and the pacing on the clock.
//
// The rules see nothing but the frame's key, so while no key comes the frames ahead are known. The loop
// keeps the state of the frame to play (its screen is the one shown), steps on from it with no key
// until a frame's screen differs, and sleeps until that frame's moment or until input comes. A key
// belongs to the first frame starting after it came, as in a loop that woke for every frame and read
// its key at the frame's start: the frames begun before it passed without one, and are stepped (again,
// from the state kept, when the key came before the frame stepped to) and recorded in order.
#include "app/play.h"

#include <cstring>

#include "app/session.h"
#include "battlefield/battlefield.h"
#include "battlefield/draw.h"
#include "console/console.h"
#include "console/framebuffer.h"
#include "console/keycodes.h"
#include "console/layouts.h"
#include "console/screen.h"
#include "system/clock.h"

namespace {

constexpr uint32_t FrameMilliseconds = 10;
// Keyless frames stepped ahead at most: with the frame played just before, a second of them, so that
// one wait of the console's reaches the last. A level with nothing on the move still wakes once a second.
constexpr uint32_t MostFramesAhead = 99;
// The longest the console waits at a time.
constexpr uint32_t LongestWait = 1000;

// The loop's state; each member says who writes it.
struct PlayState {
    uint32_t moment;    // beginPlay, playOn: the moment of the frame to play, on the frame clock
    uint32_t frames;    // beginPlay (0), playOn: frames stepped
    bool shownKnown;    // beginPlay (false), playOn (true): `shown` is what the screen shows
    FrameBuffer shown;  // playOn: the frame last shown
    Battlefield kept;   // passKeylessFrames: the state of the frame to play while bf runs ahead of it
    uint32_t ahead;     // passKeylessFrames: while it waits, the frames bf has been stepped past `kept`
};

PlayState play;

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

// True when moment a comes before moment b on the wrapping count.
bool before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

bool drawnAsShown()
{
    return play.shownKnown && std::memcmp(&frameBuffer, &play.shown, sizeof play.shown) == 0;
}

// The frames that have begun by now of those from the frame to play on, at most `most`.
uint32_t framesBegunOf(uint32_t most)
{
    const int32_t since = static_cast<int32_t>(tickCount() - play.moment);
    const uint32_t begun = since < 0 ? 0 : static_cast<uint32_t>(since) / FrameMilliseconds + 1;
    return begun < most ? begun : most;
}

// Waits until the count reaches moment.
void waitForMoment(uint32_t moment)
{
    while (before(tickCount(), moment)) waitUntil(moment);
}

// Waits until the count reaches target or input comes: true for input. The console waits a second at
// most at a time.
bool waitForKeyOrMoment(uint32_t target)
{
    for (;;) {
        const uint32_t now = tickCount();
        if (!before(now, target)) return false;
        if (waitForKeyUntil(target - now > LongestWait ? now + LongestWait : target)) return true;
    }
}

// The frame to play has no key yet, and its moment is still to come. Its keyless frames are stepped
// ahead from it, drawn, until one shows another screen, one's own step ends the level (that frame is
// then played at its moment, as any other), or MostFramesAhead; then the wait for that frame's moment,
// or for input. The frames begun by then have passed without a key: they are recorded, and bf is left
// at the state of the first one not begun. Returns how many passed.
uint32_t passKeylessFrames()
{
    copyBattlefield(bf, play.kept);
    uint32_t ahead = 0;  // bf is the state of the frame so many past the one to play
    bool ends = false;   // the step of that frame ends the level: bf has gone past it
    while (ahead < MostFramesAhead) {
        if (stepFrame(NoKeyByte).result != FrameGoOn) {
            ends = true;
            break;
        }
        ++ahead;
        drawBattlefield();
        if (!drawnAsShown()) break;
    }
    play.ahead = ahead;
    // The frames that had begun when input came read none of it: a frame reads its key at its start.
    const uint32_t passed =
        waitForKeyOrMoment(play.moment + ahead * FrameMilliseconds) ? framesBegunOf(ahead) : ahead;
    play.ahead = 0;
    if (passed < ahead || ends) {
        copyBattlefield(play.kept, bf);
        for (uint32_t i = 0; i < passed; ++i) stepFrame(NoKeyByte);
    }
    for (uint32_t i = 0; i < passed; ++i) recordKey(NoKeyByte);
    return passed;
}

}  // namespace

void beginPlay()
{
    setNoDelay(true);
    beginLevelPlay();
    play.moment = tickCount();
    play.frames = 0;
    play.ahead = 0;
    play.shownKnown = false;
}

FrameResult playOn()
{
    for (;;) {
        drawBattlefield();
        // A new screen is shown at its frame's moment, never before it.
        const bool same = drawnAsShown();
        if (!same) waitForMoment(play.moment);
        flushFrame();
        if (!same) {
            play.shown = frameBuffer;
            play.shownKnown = true;
        }
        const uint8_t key = readKeyByte();
        if (key == NoKeyByte && before(tickCount(), play.moment)) {
            const uint32_t passed = passKeylessFrames();
            play.frames += passed;
            play.moment += passed * FrameMilliseconds;
            continue;
        }
        recordKey(key);
        const FrameStep step = stepFrame(key);
        ++play.frames;
        if (step.result != FrameGoOn) {
            if (step.paced) paceFrame(play.moment);
            return step.result;
        }
        // The next frame starts 10 ms after this one, or now, when this one ran later than that.
        const uint32_t next = play.moment + FrameMilliseconds, now = tickCount();
        play.moment = before(now, next) ? next : now;
        return FrameGoOn;
    }
}

FrameResult playLevel()
{
    beginPlay();
    for (;;) {
        const FrameResult r = playOn();
        if (r != FrameGoOn) return r;
    }
}

uint32_t framesPlayed() { return play.frames; }

uint32_t framesBegun() { return play.ahead ? play.frames + framesBegunOf(play.ahead) : play.frames; }

const Battlefield& frameToPlay() { return play.ahead ? play.kept : bf; }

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
