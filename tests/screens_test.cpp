// The text screens as the headless text grid shows them: rows, columns, colours, texts, the key.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/highscore.h"
#include "app/screens.h"
#include "battlefield/battlefield.h"
#include "console/console.h"
#include "console/headless/headless.h"
#include "workdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Draws the title, level, game-over and winner screens on the headless console and compares the
// whole grid, the colours, the refreshes and the keys taken with what is expected. A test sets the
// score or level in bf and, where it matters, a save.dat in the working directory, calls
// comeFromPlay to leave the console dirty, shows one screen, and passes the lines it should hold
// to expectScreen. The console state, bf and highScore are globals, so loops over cases reset what
// the next case depends on. A directory named save.dat makes a store fail.
constexpr int Red = 4, Green = 2, Blue = 1;

struct Line {
    int row, column;
    std::string text;
    int fg;
};

// Leaves junk on the grid, no-delay input on and two keys waiting, as play would.
void comeFromPlay()
{
    setNoDelay(true);
    // No screen tested here writes on row 5, so this text survives only if a screen fails to clear
    // the grid.
    putText(5, 5, "junk from the last frame");
    headless.keys = {'a', 'b'};
}

// The screen holds exactly these lines, each bold on black in its colour, and nothing else; it was
// refreshed once and took exactly one key, the first that waited, with no-delay input off.
void expectScreen(const std::vector<Line>& lines)
{
    std::vector<std::string> expected(25, std::string(80, ' '));
    // Replacing as many characters as the text has keeps the row 80 wide, so the full-row
    // comparison also catches stray text.
    for (const Line& l : lines) expected[l.row].replace(l.column, l.text.size(), l.text);
    for (int row = 0; row < 25; ++row) EXPECT_EQ(headlessRow(row), expected[row]) << "row " << row;
    for (const Line& l : lines)
        for (size_t i = 0; i < l.text.size(); ++i) {
            EXPECT_EQ(headless.text.cells[l.row][l.column + i].fg, l.fg) << l.text;
            EXPECT_EQ(headless.text.cells[l.row][l.column + i].bold, 1) << l.text;
        }
    EXPECT_EQ(headless.text.bg, 0);
    EXPECT_FALSE(headless.noDelay);
    EXPECT_EQ(headless.refreshes, 1);
    EXPECT_EQ(headless.nextKey, 1u);
}

// The column is 40 less half the length, rounded down: GAME OVER has 9 characters, giving 40 - 4 =
// 36, and a single character stays at 40 as the empty text does.
TEST(CentreColumn, HalfTheLengthLeftOfForty)
{
    struct Case {
        const char* text;
        int column;
    } cases[] = {
        {"GAME OVER", 36},   {"YOU ARE A WINNER!!!", 31}, {"Use Numberpad to navigate minefield", 23},
        {"SCORE: 1234", 35}, {"SCORE: 12345", 34},        {"", 40},
        {"x", 40},           {"HIGHSCORE: 0", 34},
    };
    for (const Case& c : cases) EXPECT_EQ(centreColumn(c.text), c.column) << c.text;
}

using Screens = WorkDirTest;

TEST_F(Screens, TitleLoadsTheHighScoreAndCentresItsTopLine)
{
    // Two bytes are enough for a score: 0x10, 0x27 is 0x2710, or 10000, with the missing high
    // bytes taken as zero. Four 0xFF bytes are -1 because the score is signed.
    struct Case {
        const char* what;
        bool present;
        Bytes file;
        mode_t mode;
        std::string top;
        int column;
    } cases[] = {
        {"no score file", false, {}, 0644, "HIGHSCORE: 0", 34},
        {"five digits", true, {0x10, 0x27}, 0644, "HIGHSCORE: 10000", 32},
        {"negative", true, {0xFF, 0xFF, 0xFF, 0xFF}, 0644, "HIGHSCORE: -1", 34},
        {"read-only is read all the same", true, {0x10, 0x27, 0, 0}, 0444, "HIGHSCORE: 10000", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetHeadless();
        // Cleared so that the case without a file cannot show a score left in memory.
        highScore = 0;
        if (c.present) {
            writeBytes(c.file);
            ASSERT_EQ(chmod("save.dat", c.mode), 0);
        }
        comeFromPlay();
        showTitle();

        // The credit line is the game's own wording: one centred green line on row 11.
        const std::string credit = headlessRow(11);
        const size_t first = credit.find_first_not_of(' '), last = credit.find_last_not_of(' ');
        ASSERT_NE(first, std::string::npos) << "a credit line on row 11";
        const std::string creditText = credit.substr(first, last - first + 1);
        // The credit's own length decides where it must start, so its wording can change without
        // touching this test.
        EXPECT_EQ(static_cast<int>(first), centreColumn(creditText.c_str()));

        expectScreen({
            {0, c.column, c.top, Red},
            {10, 30, "QUENDRAX", Green},
            {11, static_cast<int>(first), creditText, Green},
            {13, 23, "Use Numberpad to navigate minefield", Green},
            {14, 26, "Cross Thin Blue Line to WIN!", Blue},
        });
        EXPECT_EQ(headless.alerts, 0);
        unlink("save.dat");
    }
}

TEST_F(Screens, LevelScreenCentresTheLevelAndPinsTheScore)
{
    // The score stays at column 35 whatever its length: centred, SCORE: 123456 would start at 34
    // and SCORE: 7 at 36.
    struct Case {
        int32_t level, score;
        const char *levelText, *scoreText;
    } cases[] = {
        {2, 4985, "LEVEL 2", "SCORE: 4985"},
        {6, 123456, "LEVEL 6", "SCORE: 123456"},
        {3, -5, "LEVEL 3", "SCORE: -5"},
        {4, 7, "LEVEL 4", "SCORE: 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scoreText);
        resetHeadless();
        bf.level = c.level;
        bf.score = c.score;
        comeFromPlay();
        showLevelScreen();
        expectScreen({{11, 37, c.levelText, Red}, {14, 35, c.scoreText, Red}});
    }
}

TEST_F(Screens, GameOverCentresBothLines)
{
    // The score line is centred here: the 18 characters for INT32_MIN give 40 - 9 = 31. That score
    // cannot beat the 0 set below, so no file is made.
    struct Case {
        int32_t score;
        const char* text;
        int column;
        std::vector<uint8_t> stored;  // empty: no file
    } cases[] = {
        {100, "SCORE: 100", 35, {0x64, 0, 0, 0}},
        {123456, "SCORE: 123456", 34, {0x40, 0xE2, 0x01, 0}},
        {INT32_MIN, "SCORE: -2147483648", 31, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        unlink("save.dat");
        resetHeadless();
        highScore = 0;
        bf.score = c.score;
        comeFromPlay();
        showGameOver();
        expectScreen({{13, 36, "GAME OVER", Red}, {14, c.column, c.text, Red}});
        if (c.stored.empty()) {
            EXPECT_FALSE(exists()) << "a score no better than the high score is not stored";
        } else {
            EXPECT_EQ(readBytes(), c.stored) << "a better score is stored by the screen itself";
        }
    }
}

// The game-over screen stores before it waits: a game ended at that screen keeps its score, and an
// alert about a failed store stands over the screen's lines.
TEST_F(Screens, GameOverStoresBeforeItsKeyWithTheAlertOverIt)
{
    ASSERT_EQ(mkdir("save.dat", 0755), 0);
    bf.score = 100;
    comeFromPlay();
    // comeFromPlay queued two keys; with none left, the store has to happen without any key being
    // read.
    headless.keys = {};
    showGameOver();
    EXPECT_EQ(headless.alerts, 1);
    EXPECT_EQ(headless.lastAlertDetail, "save.dat is a directory");
    // textAtAlert is the grid as one string, row after row, so row 13, column 36 is at 13 * 80 +
    // 36 = 1076.
    EXPECT_EQ(headless.textAtAlert.substr(13 * ScreenColumns + 36, 9), "GAME OVER");
}

// The winner screen stores a strictly better score (signed) itself; an equal or lower one writes
// nothing.
TEST_F(Screens, WinnerStoresOnlyAStrictlyBetterScore)
{
    // Files longer than four bytes carry extra bytes that would show up a write. 0xFFFFFFFF must
    // count as -1, which 100 beats; read as unsigned it would be the larger.
    struct Case {
        const char* what;
        Bytes file;
        int32_t score;
        Bytes after;
        const char* text;
        int column;
    } cases[] = {
        {"better", {0x64, 0, 0, 0}, 5000, {0x88, 0x13, 0, 0}, "SCORE: 5000", 35},
        {"better than negative", {0xFF, 0xFF, 0xFF, 0xFF}, 100, {0x64, 0, 0, 0}, "SCORE: 100", 35},
        {"equal", {0x88, 0x13, 0, 0, 0xAA, 0xBB}, 5000, {0x88, 0x13, 0, 0, 0xAA, 0xBB}, "SCORE: 5000", 35},
        {"lower", {0x10, 0x27, 0, 0, 0xAA}, 5000, {0x10, 0x27, 0, 0, 0xAA}, "SCORE: 5000", 35},
        {"negative below zero", {0, 0, 0, 0, 0xAA}, -5, {0, 0, 0, 0, 0xAA}, "SCORE: -5", 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetHeadless();
        writeBytes(c.file);
        highScore = 0;
        loadHighScore();
        const int32_t before = highScore;
        bf.score = c.score;
        comeFromPlay();
        showWinner();
        expectScreen({{10, 31, "YOU ARE A WINNER!!!", Red}, {12, c.column, c.text, Red}});
        EXPECT_EQ(readBytes(), c.after);
        EXPECT_EQ(highScore, c.score > before ? c.score : before);
        EXPECT_EQ(headless.alerts, 0);
    }
}

TEST_F(Screens, WinnerWhoseStoreFailsAlertsAndStillShowsTheScore)
{
    ASSERT_EQ(mkdir("save.dat", 0755), 0);
    bf.score = 5000;
    comeFromPlay();
    showWinner();
    EXPECT_EQ(headless.alerts, 1);
    EXPECT_EQ(headless.lastAlertCaption, "shit feast");
    EXPECT_EQ(headless.textAtAlert, std::string(25 * 80, ' '))
        << "the store comes after the clear, before the text";
    // The failed store does not undo the new high score in memory.
    EXPECT_EQ(highScore, 5000);
    expectScreen({{10, 31, "YOU ARE A WINNER!!!", Red}, {12, 35, "SCORE: 5000", Red}});
}

}  // namespace
