// The headless console: the console and the alert without a terminal, for the driver and tests.
#include "console/headless/headless.h"

#include "console/alert.h"
#include "console/console.h"
#include "console/keycodes.h"
#include "system/clock.h"

HeadlessConsole headless;

void resetHeadless()
{
    headless.keys.clear();
    headless.nextKey = 0;
    headless.arrivals.clear();
    headless.clockTo = nullptr;
    headless.waits = 0;
    headless.wokeForKey = false;
    headless.flushes = headless.refreshes = headless.alerts = 0;
    headless.shownScreens.clear();
    headless.lastAlertText.clear();
    headless.lastAlertCaption.clear();
    headless.lastAlertDetail.clear();
    headless.textAtAlert.clear();
    headless.watchLine.clear();
    headless.noDelay = false;
    setColour(White, Black, false);
    clearScreen();
}

std::string headlessRow(int row)
{
    std::string line(ScreenColumns, ' ');
    for (int column = 0; column < ScreenColumns; ++column)
        if (const char ch = headless.text.cells[row][column].ch) line[static_cast<size_t>(column)] = ch;
    return line;
}

bool openConsole() { return true; }
void closeConsole() {}

void clearScreen() { clearText(headless.text); }

void setNoDelay(bool on) { headless.noDelay = on; }

void setColour(int fg, int bg, bool bold) { setTextColour(headless.text, fg, bg, bold); }
void putText(int row, int column, const char* text) { writeText(headless.text, row, column, text); }

void refreshScreen()
{
    ++headless.refreshes;
    std::vector<std::string> rows;
    for (int row = 0; row < ScreenRows; ++row) rows.push_back(headlessRow(row));
    headless.shownScreens.push_back(rows);
}

namespace {

// The moment the next key comes, or whether one is there at all (every key is, without arrivals).
bool keyLeft() { return headless.nextKey < headless.keys.size(); }
bool nextKeyTimed() { return keyLeft() && headless.nextKey < headless.arrivals.size(); }

// True when moment a comes before moment b on the wrapping count.
bool earlier(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

// A key comes in its millisecond after a frame that starts then has read its keys: it is there once the
// count has gone past it, or when a wait for it ended in that millisecond.
bool keyCome()
{
    if (!nextKeyTimed()) return keyLeft();
    const uint32_t now = tickCount(), arrival = headless.arrivals[headless.nextKey];
    return earlier(arrival, now) || (arrival == now && headless.wokeForKey);
}

}  // namespace

int readKey()
{
    if (!keyCome()) return NoKey;
    const int key = headless.keys[headless.nextKey++];
    // As every console: a key play has no use for is no key at all to a read that does not wait.
    return headless.noDelay && key == UnusedKey ? NoKey : key;
}

// Scripted keys are the characters a terminal would send.
bool keysByPlace() { return false; }

void flushFrame()
{
    textOverFrame(headless.text);
    ++headless.flushes;
}

void showWatchLine(const char* text) { headless.watchLine = text ? text : ""; }
// Nothing to wait for unless a test moves the clock: the headless clock steps at every reading.
void waitUntil(uint32_t target)
{
    if (!headless.clockTo) return;
    ++headless.waits;
    headless.wokeForKey = false;
    headless.clockTo(target);
}

bool waitForKeyUntil(uint32_t target)
{
    if (keyCome()) return true;
    // Without a test's clock, the wait ends at once, as waitUntil's does.
    if (!headless.clockTo) return false;
    ++headless.waits;
    if (nextKeyTimed() && earlier(headless.arrivals[headless.nextKey], target)) {
        headless.clockTo(headless.arrivals[headless.nextKey]);
        headless.wokeForKey = true;
        return true;
    }
    headless.wokeForKey = false;
    headless.clockTo(target);
    return false;
}

void showAlert(const char* text, const char* caption, const char* detail)
{
    ++headless.alerts;
    headless.lastAlertText = text;
    headless.lastAlertCaption = caption;
    headless.lastAlertDetail = detail;
    headless.textAtAlert.clear();
    for (int row = 0; row < ScreenRows; ++row) headless.textAtAlert += headlessRow(row);
}
