// The whole game through runGame() on the headless console: games lost on each level, and one won.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/highscore.h"
#include "app/sequence.h"
#include "console/headless/headless.h"
#include "console/keycodes.h"
#include "system/headless/clock.h"
#include "whole_game.h"
#include "workdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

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
        // Longer than a score file: some other program's, never written; the alert says so.
        {"lower score, long file",
         true,
         {0x63, 0, 0, 0, 0xAA, 0xBB},
         0644,
         '\n',
         {0x63, 0, 0, 0, 0xAA, 0xBB},
         100,
         1},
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
        resetHeadlessClock();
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

// All five levels won: a key for each level screen (the last reads level 6), then the winner screen,
// which stores the final score.
TEST_F(Sequence, FiveLevelsWonEndOnTheWinnerScreenWithTheScoreStored)
{
    headlessClock.next = WholeGameSeed;  // the seed: the clock's first reading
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

Bytes littleEndian(int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// A row of 80 characters holding text from column on.
std::string rowWith(int column, const std::string& text)
{
    return std::string(column, ' ') + text + std::string(80 - column - text.size(), ' ');
}

std::string centred(const std::string& text) { return rowWith(40 - static_cast<int>(text.size() / 2), text); }

// What the planned keys leave when a level begins: the score carried into it, which the level screen
// before it shows, and the level's floor, that score plus 500, 1000, 2000 or 3000.
struct LevelEntry {
    int32_t carried, floor;
};
const LevelEntry entries[] = {{0, 0}, {0, 100}, {4922, 5422}, {14843, 15843}, {29765, 31765}, {49687, 52687}};

// The levels before it won by the planned keys, then Esc on level n after some idle frames: the game
// ends on level n's floor, not on what was left of its bonus, and stores that floor only when it
// beats the stored score. The level screens on the way show each level and the score carried into it.
TEST_F(Sequence, LostOnALaterLevelEndsOnItsFloorAndStoresOnlyABetterScore)
{
    struct Case {
        int level;
        int idleFrames;  // frames with no key before the Esc
        bool beats;      // the file holds the floor less 1; otherwise the floor itself, and a byte more
    } cases[] = {
        {2, 0, true},  {2, 37, false}, {3, 12, true}, {3, 0, false},
        {4, 90, true}, {4, 5, false},  {5, 0, true},  {5, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) +
                     (c.beats ? ", a better score" : ", an equal score"));
        const int32_t floor = entries[c.level].floor;
        Bytes file = littleEndian(c.beats ? floor - 1 : floor);
        if (!c.beats) file.push_back(0xAA);
        writeBytes(file);
        highScore = 0;
        resetBattlefield();
        resetHeadless();
        resetHeadlessClock();
        headlessClock.next = WholeGameSeed;  // the seed the keys were planned for
        headless.keys = {'x'};
        for (size_t frame = 0; frame < levelEnds[c.level - 2]; ++frame) {
            headless.keys.push_back(wholeGameKeys[frame]);
            for (size_t end : levelEnds)
                if (frame + 1 == end) headless.keys.push_back('k');  // the level screen
        }
        headless.keys.insert(headless.keys.end(), c.idleFrames, -1);
        headless.keys.push_back(EscKey);
        headless.keys.push_back('o');  // the game-over screen

        runGame();

        EXPECT_EQ(headless.nextKey, headless.keys.size());
        EXPECT_EQ(bf.level, c.level);
        EXPECT_EQ(bf.score, floor);
        ASSERT_EQ(headless.shownScreens.size(), static_cast<size_t>(c.level + 1))
            << "title, level screens, game over";
        for (int level = 2; level <= c.level; ++level) {
            SCOPED_TRACE("the screen before level " + std::to_string(level));
            const std::vector<std::string>& screen = headless.shownScreens[level - 1];
            EXPECT_EQ(screen[11], rowWith(37, "LEVEL " + std::to_string(level)));
            EXPECT_EQ(screen[14], rowWith(35, "SCORE: " + std::to_string(entries[level].carried)));
        }
        const std::vector<std::string>& gameOver = headless.shownScreens.back();
        EXPECT_EQ(gameOver[13], centred("GAME OVER"));
        EXPECT_EQ(gameOver[14], centred("SCORE: " + std::to_string(floor)));
        EXPECT_EQ(highScore, floor);
        EXPECT_EQ(readBytes(), c.beats ? littleEndian(floor) : file);
        EXPECT_EQ(headless.alerts, 0);
    }
}

}  // namespace
