// The frame's order where it matters: quit before goal, the winning frame, launch draws, countdown, pacing.
#include "battlefield/frame.h"

#include "app/play.h"

#include "battlefield/generate.h"
#include "battlefield/levels.h"
#include "console/keycodes.h"
#include "fixture.h"

namespace {

// Tests of this fixture start on the empty level-1 field with a score of 1000, well above the
// floor of 100, so a drained point shows.
struct Frames : FieldTest {
    void SetUp() override
    {
        FieldTest::SetUp();
        beginLevelPlay();
        bf.score = 1000;
    }
};

// The player already stands on column 79, the goal, yet Esc loses the frame, so the key is looked
// at first. Soldiers and fragments are emptied, while the bomber stays in its list.
TEST_F(Frames, EscBeforeGoalAndListsClearedButNotTheSky)
{
    addSoldier(Player, 79, 4);
    bf.fragments.append(Fragment{Bullet, 3, 3, Up, -1});
    bf.airborne.append(Airborne{Bomber, 0, 40, 10, 4, 0});
    EXPECT_EQ(stepFrame(EscKey).result, FrameLost);
    EXPECT_EQ(bf.soldiers.length(), 0u);
    EXPECT_EQ(bf.fragments.length(), 0u);
    EXPECT_EQ(bf.airborne.length(), 1u);
}

// The 0x100 lies above the low byte, so it must not hide the Esc. The player is far from the goal
// and cannot end the frame by winning.
TEST_F(Frames, AnyCodeWithEscInItsLowByteQuits)
{
    addSoldier(Player, 3, 4);
    EXPECT_EQ(stepFrame(keyByte(0x100 | EscKey)).result, FrameLost);
}

// One step right takes the player from 78 to 79 and wins at once. The score stays at 1000 instead
// of falling to 999, and the wanderer leaves the list too.
TEST_F(Frames, WinningFrameDoesNotDrainOrWait)
{
    addSoldier(Player, 78, 4);
    addSoldier(Wanderer, 79, 10);
    const FrameStep step = stepFrame(keyByte(KeyRightArrow));
    EXPECT_EQ(step.result, FrameWon);
    EXPECT_FALSE(step.paced);
    EXPECT_EQ(bf.score, 1000);
    EXPECT_EQ(bf.soldiers.length(), 0u);
}

// The fall from 1000 to 999 is the one-point drain of a frame that goes on.
TEST_F(Frames, OthersOnTheGoalLineWinNothing)
{
    addSoldier(Player, 10, 4);
    addSoldier(Wanderer, 79, 10);
    EXPECT_EQ(stepFrame(NoKeyByte).result, FrameGoOn);
    EXPECT_EQ(bf.score, 999);
}

// From 102 the five frames give 101, 100 and then 100 three times more, since the fixture's
// scoreFloor is 100.
TEST_F(Frames, ScoreDrainsToItsFloor)
{
    addSoldier(Player, 10, 4);
    bf.score = 102;
    for (int i = 0; i < 5; ++i) stepFrame(NoKeyByte);
    EXPECT_EQ(bf.score, 100);
}

// Tick 3 has no turns, so the two draws counted are the launch rolls alone. They are made even
// with both chances at -1.
TEST_F(Frames, BothLaunchRollsDrawOnEveryFrame)
{
    addSoldier(Player, 10, 4);
    bf.tick = 3;
    const uint32_t before = bf.rngState = 4242;
    stepFrame(NoKeyByte);
    EXPECT_EQ(drawsBetween(before, bf.rngState), 2);
    EXPECT_EQ(bf.tick, 4);
}

TEST_F(Frames, TurnsComeOnTheFirstFrameAndEveryFifteenth)
{
    addSoldier(Player, 10, 4);
    addSoldier(Wanderer, 40, 12);
    bf.tick = 0;
    std::vector<int> drawsPerFrame;
    // Starting at tick 0, 31 frames reach the third turn frame: 0, 15 and 30.
    for (int f = 0; f < 31; ++f) {
        const uint32_t before = bf.rngState;
        stepFrame(NoKeyByte);
        drawsPerFrame.push_back(drawsBetween(before, bf.rngState));
    }
    for (int f = 0; f < 31; ++f) {
        if (f % 15 == 0) {
            EXPECT_GE(drawsPerFrame[f], 3) << f;  // the wanderer's draw, then the rolls
        } else {
            EXPECT_EQ(drawsPerFrame[f], 2) << f;
        }
    }
}

struct CountdownCase {
    const char* name;
    // framesAfter leaves out the death frame but includes the losing one.
    int deathTick, framesAfter;
};

struct Countdown : Frames, ::testing::WithParamInterface<CountdownCase> {};

// The expected count is 149 - deathTick: 14 - deathTick frames finish the current round of 15,
// then nine whole rounds follow (135). A death on tick 7 gives 7 + 135 = 142. On tick 14 the round
// ends with the death frame itself, so the countdown already reads 2.
TEST_P(Countdown, LosesTheLevelTenWorldTicksOn)
{
    const CountdownCase& c = GetParam();
    bf.tick = static_cast<int16_t>(c.deathTick);
    // The death frame: the player dies in its passes.
    addSoldier(Player, 10, 4);
    cellAt(10, 4).fire = 1;
    ASSERT_EQ(stepFrame(NoKeyByte).result, FrameGoOn);
    ASSERT_EQ(bf.deathCountdown, c.deathTick == 14 ? 2 : 1);
    int frames = 0;
    FrameResult r = FrameGoOn;
    // The bound of 1000 makes a countdown that never ends fail the test instead of hanging it.
    while (r == FrameGoOn && frames < 1000) {
        const FrameStep step = stepFrame(NoKeyByte);
        EXPECT_TRUE(step.paced) << "the frame the countdown loses still waits";
        r = step.result;
        ++frames;
    }
    EXPECT_EQ(r, FrameLost);
    EXPECT_EQ(frames, c.framesAfter);
}

const CountdownCase countdownCases[] = {
    {"DeathOnTick14", 14, 135},
    {"DeathOnTick0", 0, 149},
    {"DeathOnTick7", 7, 142},
};
INSTANTIATE_TEST_SUITE_P(DeathTicks, Countdown, ::testing::ValuesIn(countdownCases), RowName());

TEST_F(Frames, KeysAndGoalActOnlyOnTheLivingPlayer)
{
    addSoldier(Wanderer, 78, 4);  // the player is gone; a wanderer leads the list
    bf.deathCountdown = 1;
    bf.tick = 3;  // no turns, so only a key could move it
    EXPECT_EQ(stepFrame('6').result, FrameGoOn);
    EXPECT_EQ(bf.soldiers[0].x, 78);
    bf.soldiers[0].x = 79;
    EXPECT_EQ(stepFrame(NoKeyByte).result, FrameGoOn);

    bf.soldiers.clear();  // an empty list: keys and goal do nothing
    EXPECT_EQ(stepFrame('6').result, FrameGoOn);
}

// The key's step, the mine and the death all fall within one frame: the mine is used up, blood
// marks its cell and the countdown starts at 1.
TEST_F(Frames, SteppingOntoAMineKillsInThatFrame)
{
    addSoldier(Player, 10, 4);
    cellAt(11, 4).mine = 1;
    stepFrame('6');
    EXPECT_EQ(bf.deathCountdown, 1);
    EXPECT_EQ(cellAt(11, 4).mine, 0);
    EXPECT_EQ(cellAt(11, 4).blood, 1);
    bool player = false;
    for (size_t i = 0; i < bf.soldiers.length(); ++i) player |= bf.soldiers[i].kind == Player;
    EXPECT_FALSE(player);
}

// A wait is over once now - 10 >= t0 or now < t0, in unsigned arithmetic. In the third case the
// readings are 0xFFFFFFFC, 0xFFFFFFFF and 2, and the third ends it by being below t0.
TEST(Pacing, EndsOnTheRulesConditions)
{
    struct Case {
        uint32_t t0, start, step;
        int readsAtMost;
    } cases[] = {
        {1000, 1010, 1, 1},                // 10 ms already gone: one reading
        {1000, 1001, 1, 40},               // waits for the clock to reach 1010
        {0xFFFFFFFAu, 0xFFFFFFFCu, 3, 6},  // the clock wraps below t0: over at once
        {1000, 5, 1, 1},                   // a reading below 10 wraps now - 10: over at once
    };
    for (const Case& c : cases) {
        resetHeadlessClock();
        headlessClock.next = c.start;
        headlessClock.step = c.step;
        paceFrame(c.t0);
        // Unsigned subtraction keeps this count right across the wrap: from 0xFFFFFFFC to 5 is 9,
        // or three readings of step 3.
        const uint32_t reads = (headlessClock.next - c.start) / c.step;
        EXPECT_LE(static_cast<int>(reads), c.readsAtMost) << c.t0;
        const uint32_t last = headlessClock.next - c.step;
        EXPECT_TRUE(last - 10 >= c.t0 || last < c.t0) << "ended early at " << last;
    }
}

}  // namespace
