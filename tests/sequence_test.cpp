// The whole game through runGame() on the headless console: a game lost on its first frame, and one won.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/highscore.h"
#include "app/sequence.h"
#include "console/headless.h"
#include "workdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int EscKey = 27;

using Sequence = WorkDirTest;

// A key for the title, Esc on the first frame of level 1, a key for the game-over screen: the game
// ends on level 1's floor of 100, which is stored only when it beats the file's score.
TEST_F(Sequence, EscOnTheFirstFrameEndsOnTheFloorAndStoresOnlyABetterScore)
{
    struct Case {
        const char* what;
        bool present;
        Bytes file;
        mode_t mode;
        int titleKey;
        Bytes after;
        int32_t high;
        int alerts;
    } cases[] = {
        {"no score file", false, {}, 0644, 'x', {0x64, 0, 0, 0}, 100, 0},
        {"Esc ends the title too", false, {}, 0644, EscKey, {0x64, 0, 0, 0}, 100, 0},
        {"lower score, long file", true, {0x63, 0, 0, 0, 0xAA, 0xBB}, 0644, '\n', {0x64, 0, 0, 0}, 100, 0},
        {"negative score", true, {0xFF, 0xFF, 0xFF, 0xFF}, 0644, 'x', {0x64, 0, 0, 0}, 100, 0},
        {"equal score writes nothing", true, {0x64, 0, 0, 0, 0xAA}, 0644, 'x', {0x64, 0, 0, 0, 0xAA}, 100, 0},
        {"higher score writes nothing", true, {0x10, 0x27}, 0644, 'x', {0x10, 0x27}, 10000, 0},
        {"read-only, higher", true, {0x10, 0x27, 0, 0}, 0444, 'x', {0x10, 0x27, 0, 0}, 10000, 0},
        // 100 beats the 50 loaded; the store fails and the new score stays in memory.
        {"read-only, lower", true, {0x32, 0, 0, 0}, 0444, 'x', {0x32, 0, 0, 0}, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink("save.dat");
        if (c.present) {
            writeBytes(c.file);
            ASSERT_EQ(chmod("save.dat", c.mode), 0);
        }
        highScore = 0;
        resetBattlefield();
        resetHeadless();
        headless.keys = {c.titleKey, EscKey, 'x'};

        runGame();

        EXPECT_EQ(headless.nextKey, 3u);
        EXPECT_EQ(headless.flushes, 1) << "one frame of play";
        EXPECT_EQ(headlessRow(13).substr(36, 9), "GAME OVER");
        EXPECT_EQ(headlessRow(14), std::string(35, ' ') + "SCORE: 100" + std::string(35, ' '));
        EXPECT_EQ(headless.alerts, c.alerts);
        EXPECT_EQ(highScore, c.high);
        ASSERT_EQ(chmod("save.dat", 0644), 0);
        EXPECT_EQ(readBytes(), c.after);
    }
}

// Step keys planned for seed 21 (tests/golden/walk.py): they thread the player through all five
// levels, which are won on frames 79, 159, 238, 317 and 396 of play.
const char wholeGameKeys[] =
    "999999999999966666639666666666666393966666666666666666663696666666666666666666399999999699"
    "999666999699966666396666666666633992399666666369663966666666396666666693999966633993966666"
    "666666666666666396666633996666663966396396639666666666666696999999999939666666666666393696"
    "666663696639666666666666666639666666666666666669699669966939999696939999999639999369966633"
    "333699999666666639666663663969666396";
const size_t levelEnds[] = {79, 159, 238, 317, 396};

// All five levels won: a key for each level screen (the last reads level 6), then the winner screen,
// which stores the final score.
TEST_F(Sequence, FiveLevelsWonEndOnTheWinnerScreenWithTheScoreStored)
{
    headless.clock = 21;  // the seed: the clock's first reading
    headless.keys = {'x'};
    size_t frame = 0;
    for (size_t end : levelEnds) {
        for (; frame < end; ++frame) headless.keys.push_back(wholeGameKeys[frame]);
        headless.keys.push_back('k');  // the level screen
    }
    headless.keys.push_back('w');  // the winner screen

    runGame();

    EXPECT_EQ(headless.nextKey, headless.keys.size());
    EXPECT_EQ(headless.flushes, 396);
    EXPECT_EQ(headless.refreshes, 7) << "title, five level screens, winner";
    EXPECT_EQ(bf.level, 6);
    EXPECT_EQ(bf.deathCountdown, 0);
    EXPECT_EQ(bf.score, 79609);
    EXPECT_EQ(highScore, 79609);
    EXPECT_EQ(readBytes(), (Bytes{0xF9, 0x36, 0x01, 0x00}));
    EXPECT_EQ(headlessRow(10).substr(31, 19), "YOU ARE A WINNER!!!");
    EXPECT_EQ(headlessRow(12).substr(34, 12), "SCORE: 79609");
}

}  // namespace
