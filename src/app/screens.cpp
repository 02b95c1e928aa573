// The text screens between levels: title, level, game over and winner, each a table of lines.
#include "app/screens.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "app/highscore.h"
#include "app/replay.h"
#include "app/session.h"
#include "battlefield/battlefield.h"
#include "console/console.h"
#include "console/screen.h"

namespace {

constexpr int Centred = -1;  // column: centreColumn of the whole line, number included

// One line of a screen: where, in which colour, a fixed label and the number that follows it, if any.
// A line with setsColour false is drawn in the colour of the line before it.
struct ScreenLine {
    int row;
    int column;
    bool setsColour;
    Colour colour;
    const char* label;
    const int32_t* number;
};

const ScreenLine titleLines[] = {
    {0, Centred, true, Red, "HIGHSCORE: ", &highScore},
    {10, 30, true, Green, "QUENDRAX", nullptr},
    {11, Centred, true, Green, "A game of nerve and footwork", nullptr},
    {13, Centred, true, Green, "Use Numberpad to navigate minefield", nullptr},
    {14, Centred, true, Blue, "Cross Thin Blue Line to WIN!", nullptr},
};

const ScreenLine levelLines[] = {
    {11, Centred, true, Red, "LEVEL ", &bf.level},
    {14, 35, true, Red, "SCORE: ", &bf.score},
};

const ScreenLine gameOverLines[] = {
    {13, Centred, true, Red, "GAME OVER", nullptr},
    {14, Centred, false, Red, "SCORE: ", &bf.score},
};

const ScreenLine winnerLines[] = {
    {10, Centred, true, Red, "YOU ARE A WINNER!!!", nullptr},
    {12, Centred, false, Red, "SCORE: ", &bf.score},
};

// Every screen waits for its key, and the screen is drawn from a clean slate.
void beginScreen()
{
    setNoDelay(false);
    clearScreen();
}

template <size_t N>
void drawLines(const ScreenLine (&lines)[N])
{
    for (const ScreenLine& line : lines) {
        char text[64];
        if (line.number) std::snprintf(text, sizeof text, "%s%" PRId32, line.label, *line.number);
        else std::snprintf(text, sizeof text, "%s", line.label);
        if (line.setsColour) setColour(line.colour, Black, true);
        putText(line.row, line.column == Centred ? centreColumn(text) : line.column, text);
    }
}

// Shows what was drawn and takes the first key, one that was already waiting included; a replay holds
// the screen instead, the last one until a key.
void endScreen(bool last)
{
    refreshScreen();
    if (session.replaying) holdReplayScreen(last);
    else readKey();
}

}  // namespace

int centreColumn(const char* text) { return ScreenColumns / 2 - static_cast<int>(std::strlen(text) >> 1); }

namespace {

// Under the title, where the letters are read on a layout other than QWERTY: which, and what its keys
// in the letter block's places type.
void drawLayoutLine()
{
    if (keysByPlace() || session.layout == keyLayouts) return;
    char text[64];
    int n = 0;
    for (const char* c = session.layout->name; *c && n < 16; ++c)
        text[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    const char* p = session.layout->places;
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " letters: %c %c %c / %c %c / %c %c %c",
                  p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    setColour(Green, Black, true);
    putText(16, centreColumn(text), text);
}

}  // namespace

void showTitle()
{
    beginScreen();
    loadHighScore();
    drawLines(titleLines);
    drawLayoutLine();
    endScreen(false);
}

void showLevelScreen()
{
    beginScreen();
    drawLines(levelLines);
    endScreen(false);
}

void showGameOver()
{
    beginScreen();
    drawLines(gameOverLines);
    // Stored before the key is awaited, so that a game ended at this screen (the window closed, Ctrl-C)
    // keeps its score; an alert about a failed store stands over the screen.
    storeBetterScore(bf.score);
    endScreen(true);
}

void showWinner()
{
    beginScreen();
    // Stored before any text, so an alert about a failed store stands over the cleared screen.
    storeBetterScore(bf.score);
    drawLines(winnerLines);
    endScreen(true);
}
