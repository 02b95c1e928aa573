// The headless console: the console and the alert without a terminal, for the driver and tests.
#include "console/headless/headless.h"

#include "console/alert.h"
#include "console/console.h"
#include "console/keycodes.h"

HeadlessConsole headless;

void resetHeadless()
{
    headless.keys.clear();
    headless.nextKey = 0;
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

int readKey()
{
    if (headless.nextKey >= headless.keys.size()) return NoKey;
    const int key = headless.keys[headless.nextKey++];
    // As every console: a key play has no use for is no key at all to a read that does not wait.
    return headless.noDelay && key == UnusedKey ? NoKey : key;
}

void flushFrame() { ++headless.flushes; }

void showWatchLine(const char* text) { headless.watchLine = text ? text : ""; }
// Nothing to wait for: the headless clock steps at every reading, so no frame ever waits on it.
void waitUntil(uint32_t) {}

void showAlert(const char* text, const char* caption, const char* detail)
{
    ++headless.alerts;
    headless.lastAlertText = text;
    headless.lastAlertCaption = caption;
    headless.lastAlertDetail = detail;
    headless.textAtAlert.clear();
    for (int row = 0; row < ScreenRows; ++row) headless.textAtAlert += headlessRow(row);
}
