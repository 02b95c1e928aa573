// The play loop on the headless console and clock: the frame each key lands on for the moments keys
// come, against the loop that woke for every frame and read its key at the frame's start; the game it
// plays the same, its end at the same frame, and the wake-ups of a level with nothing to show.
#include "app/play.h"

#include <vector>

#include "app/session.h"
#include "console/keycodes.h"
#include "fixture.h"
#include "system/clock.h"

namespace {

constexpr uint32_t Start = 1000;  // the count when the level begins

// The clock a wait moves on to where the wait ends.
void clockTo(uint32_t moment) { headlessClock.next = moment; }

bool before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

// A level 1 field with the player at (10, 12) and, when asked, a wanderer, whose turns change the
// screen now and then; the keys come at the given moments, and the clock moves only by the loop's waits.
struct PlayLoop : FieldTest {
    Battlefield start;

    void SetUp() override
    {
        FieldTest::SetUp();
        session = Session{};
        session.recording = true;  // the keys each frame took, kept in memory: no record file is open
        headlessClock.next = Start;
        headlessClock.step = 0;
        headless.clockTo = clockTo;
        addSoldier(Player, 10, 12);
    }
    void TearDown() override
    {
        session = Session{};
        FieldTest::TearDown();
    }

    // The keys: right and left by turns, one for each moment.
    void keysAt(const std::vector<int32_t>& moments)
    {
        for (size_t i = 0; i < moments.size(); ++i) {
            headless.keys.push_back(i % 2 == 0 ? '6' : '4');
            headless.arrivals.push_back(Start + static_cast<uint32_t>(moments[i]));
        }
    }

    // Plays until the count reaches Start + ms; the state it started from is kept in `start`.
    void playFor(uint32_t ms)
    {
        beginPlay();
        copyBattlefield(bf, start);
        while (before(tickCount(), Start + ms))
            if (playOn() != FrameGoOn) return;
    }

    // The key each frame reads when every frame n starts at Start + 10 n and reads the first key not
    // yet read that came before its start.
    std::vector<uint8_t> everyFrameKeys(size_t frames) const
    {
        std::vector<uint8_t> keys;
        size_t next = 0;
        for (size_t n = 0; n < frames; ++n) {
            const uint32_t frameStart = Start + static_cast<uint32_t>(n) * 10;
            const bool come = next < headless.keys.size() && before(headless.arrivals[next], frameStart);
            keys.push_back(come ? static_cast<uint8_t>(headless.keys[next++]) : NoKeyByte);
        }
        return keys;
    }

    // The state the frames' keys lead to from `start`, stepped one by one.
    void expectStateOfSteppedKeys(const std::vector<uint8_t>& keys)
    {
        Battlefield played;
        copyBattlefield(bf, played);
        copyBattlefield(start, bf);
        for (uint8_t key : keys) stepFrame(key);
        EXPECT_EQ(bf.rngState, played.rngState);
        EXPECT_EQ(bf.tick, played.tick);
        EXPECT_EQ(bf.score, played.score);
        ASSERT_EQ(bf.soldiers.length(), played.soldiers.length());
        for (size_t i = 0; i < bf.soldiers.length(); ++i) {
            EXPECT_EQ(bf.soldiers[i].x, played.soldiers[i].x) << i;
            EXPECT_EQ(bf.soldiers[i].y, played.soldiers[i].y) << i;
        }
    }
};

struct ArrivalRow {
    const char* name;
    bool wanderer;
    std::vector<int32_t> moments;  // after Start
};

struct KeyFrames : PlayLoop, ::testing::WithParamInterface<ArrivalRow> {};

// Frame n starts at 10 n: a key in the middle of frame 2 lands on frame 3, one in the millisecond frame
// 3 starts in on frame 4 (frame 3 has read its keys by then), one before the level began on frame 0.
const ArrivalRow arrivalRows[] = {
    {"BeforeTheLevel", false, {-5}},
    {"AtTheLevelsStart", false, {0}},
    {"MidFrame", false, {25}},
    {"AtAFramesStart", false, {30}},
    {"JustAfterAStart", false, {31}},
    {"TwoInOneFrame", false, {31, 35}},
    {"ThreeAtOnce", false, {200, 200, 200}},
    {"TenMsApart", false, {5, 15, 25, 35}},
    {"PlayerPace", false, {40, 113, 300, 301, 590, 1000}},
    {"AfterASecondOfNothing", false, {2500, 2509, 2510}},
    {"AroundATurn", true, {149, 150, 151, 299, 300, 450}},
    {"WhileTheWandererWalks", true, {10, 160, 163, 170, 480, 900, 1340, 1900}},
};

TEST_P(KeyFrames, EachKeyLandsOnTheFrameThatReadItAtItsStart)
{
    if (GetParam().wanderer) addSoldier(Wanderer, 30, 5);
    keysAt(GetParam().moments);
    playFor(3000);
    const std::vector<uint8_t>& taken = session.taken.keys;
    ASSERT_EQ(taken.size(), framesPlayed());
    ASSERT_GE(taken.size(), 299u);
    EXPECT_EQ(taken, everyFrameKeys(taken.size()));
    EXPECT_EQ(headless.nextKey, headless.keys.size()) << "every key read";
    expectStateOfSteppedKeys(taken);
}

INSTANTIATE_TEST_SUITE_P(ArrivalTimes, KeyFrames, ::testing::ValuesIn(arrivalRows), RowName());

// With nothing moving, the loop wakes once a second: at the frame the bound of stepping ahead reaches.
TEST_F(PlayLoop, AFieldWithNothingToShowWakesOnceASecond)
{
    playFor(5000);
    EXPECT_GE(framesPlayed(), 500u);
    EXPECT_LE(headless.waits, 6);
    expectStateOfSteppedKeys(session.taken.keys);
}

// The player is dead and the countdown runs: the level ends on the frame it ends on when every frame is
// stepped, and that frame still waits out its 10 ms.
TEST_F(PlayLoop, TheCountdownEndsTheLevelOnItsFrame)
{
    bf.soldiers.clear();
    bf.deathCountdown = 1;
    beginPlay();
    copyBattlefield(bf, start);
    uint32_t frames = 0;
    while (stepFrame(NoKeyByte).result == FrameGoOn) ++frames;
    copyBattlefield(start, bf);

    FrameResult r;
    while ((r = playOn()) == FrameGoOn) {}
    EXPECT_EQ(r, FrameLost);
    EXPECT_EQ(framesPlayed(), frames + 1);
    EXPECT_EQ(tickCount(), Start + (frames + 1) * 10);
}

// Keys read back to back with the clock stepping at every reading, as the driver and the benchmarks
// run: every frame reads the next key, nothing waits ahead, and a winning frame ends at once.
TEST(PlayLoopStepped, ReadsAKeyEachFrameAndTheWinningFrameEndsAtOnce)
{
    resetBattlefield();
    resetHeadless();
    resetHeadlessClock();
    bf.settings.shellChance = bf.settings.bomberChance = -1;
    bf.soldiers.append(Soldier{Player, 77, 4});
    headless.keys = {KeyRightArrow, KeyRightArrow};
    beginPlay();
    EXPECT_EQ(playOn(), FrameGoOn);
    EXPECT_EQ(bf.soldiers[0].x, 78);
    EXPECT_EQ(headless.flushes, 1);
    const uint32_t clockBefore = headlessClock.next;
    EXPECT_EQ(playOn(), FrameWon);
    EXPECT_EQ(framesPlayed(), 2u);
    EXPECT_LE(headlessClock.next - clockBefore, 3 * headlessClock.step) << "the winning frame waited";
    resetBattlefield();
}

}  // namespace
