// The text grid every console writes its text screens into, and the key queue of the consoles that are
// handed their keys. The console table (tests/console/cases.txt) reads what a console shows; this reads
// what the grid tells the consoles that mirror it cell for cell (the page, the terminal's window): the
// span written, each cell's colour, what a clear keeps.
#include <gtest/gtest.h>

#include <string>

#include "console/key_queue.h"
#include "console/keycodes.h"
#include "console/text_grid.h"

namespace {

std::string rowText(const TextGrid& grid, int row)
{
    std::string line;
    for (const TextCell& c : grid.cells[row]) line += c.ch ? c.ch : '.';
    return line;
}

TEST(TextGrid, WritesTheSpanOnTheScreenAndSaysWhere)
{
    const struct {
        int row, column;
        const char* text;
        int spanColumn, length, skipped;  // skipped: characters of text before the span's first
    } cases[] = {
        {0, 0, "top left", 0, 8, 0},
        {3, 75, "clipped here", 75, 5, 0},
        {4, 79, "#and more", 79, 1, 0},
        {5, -3, "abcdef", 0, 3, 3},
        {6, -80, "all of it is off the screen", 0, 0, 0},
        {7, -6, "abcdef", 0, 0, 0},
        {-1, 0, "above", 0, 0, 0},
        {25, 0, "below", 0, 0, 0},
        {9, 80, "beyond", 0, 0, 0},
        {13, 0, "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.row) + "," + std::to_string(c.column));
        TextGrid grid{};
        setTextColour(grid, Red, Blue, true);
        const TextSpan span = writeText(grid, c.row, c.column, c.text);
        EXPECT_EQ(span.length, c.length);
        int written = 0;
        for (int row = 0; row < ScreenRows; ++row)
            for (int column = 0; column < ScreenColumns; ++column)
                if (grid.cells[row][column].ch) ++written;
        EXPECT_EQ(written, c.length) << "cells outside the span";
        if (c.length == 0) continue;
        EXPECT_EQ(span.row, c.row);
        EXPECT_EQ(span.column, c.spanColumn);
        EXPECT_EQ(span.text, c.text + c.skipped);
        EXPECT_EQ(
            rowText(grid, c.row).substr(static_cast<size_t>(c.spanColumn), static_cast<size_t>(c.length)),
            std::string(c.text + c.skipped, static_cast<size_t>(c.length)));
        const TextCell& first = grid.cells[c.row][c.spanColumn];
        EXPECT_EQ(first.fg, Red);
        EXPECT_EQ(first.bg, Blue);
        EXPECT_EQ(first.bold, 1);
    }
}

TEST(TextGrid, EachCellKeepsTheColourItWasWrittenInAndAClearKeepsTheColour)
{
    TextGrid grid{};
    setTextColour(grid, Green + 8, Black, false);  // higher bits are dropped
    writeText(grid, 2, 0, "ab");
    setTextColour(grid, Brown, White, true);
    writeText(grid, 2, 1, "c");
    EXPECT_EQ(rowText(grid, 2).substr(0, 3), "ac.");
    EXPECT_EQ(grid.cells[2][0].fg, Green);
    EXPECT_EQ(grid.cells[2][0].bold, 0);
    EXPECT_EQ(grid.cells[2][1].fg, Brown);
    EXPECT_EQ(grid.cells[2][1].bg, White);
    EXPECT_EQ(grid.cells[2][1].bold, 1);
    clearText(grid);
    EXPECT_EQ(rowText(grid, 2), std::string(ScreenColumns, '.'));
    EXPECT_EQ(grid.fg, Brown);
    EXPECT_TRUE(grid.bold);
}

TEST(KeyQueue, KeysComeInOrderAcrossTheEndAndAFloodIsDropped)
{
    KeyQueue queue{};
    EXPECT_EQ(takeKey(queue), NoKey);
    // Round the ring more than once: what goes in comes out in order.
    for (int key = 0; key < 3 * KeyQueueSize; ++key) {
        queueKey(queue, key);
        queueKey(queue, key + 1000);
        EXPECT_EQ(takeKey(queue), key);
        EXPECT_EQ(takeKey(queue), key + 1000);
    }
    for (int key = 0; key < KeyQueueSize + 10; ++key) queueKey(queue, key);
    for (int key = 0; key < KeyQueueSize; ++key) EXPECT_EQ(takeKey(queue), key);
    EXPECT_EQ(takeKey(queue), NoKey) << "the keys past a full queue are dropped";
    queueKey(queue, 'a');
    dropKeys(queue);
    EXPECT_EQ(takeKey(queue), NoKey);
}

}  // namespace
