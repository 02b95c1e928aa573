// The whole game through runGame() on the headless console: a game lost on the first frame of level 1.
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
        // Not loaded, so 100 beats the 0 shown; the store fails and the new score stays in memory.
        {"read-only", true, {0x10, 0x27, 0, 0}, 0444, 'x', {0x10, 0x27, 0, 0}, 100, 1},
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

}  // namespace
