// Controls of the headless console: scripted keys, a text grid for putText, and a record of flushes
// and alerts. Linked into the headless driver and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/text_grid.h"

struct HeadlessConsole {
    std::vector<int>
        keys;  // read in order by readKey (UnusedKey as -1 in no-delay mode); -1 once they run out
    size_t nextKey = 0;
    int flushes = 0;                                     // flushFrame calls
    int refreshes = 0;                                   // refreshScreen calls
    std::vector<std::vector<std::string>> shownScreens;  // the text grid's rows at each refreshScreen
    int alerts = 0;                                      // showAlert calls
    std::string lastAlertText, lastAlertCaption, lastAlertDetail;  // the last alert's lines
    std::string textAtAlert;  // the text grid's rows, joined, when the last alert was raised
    std::string watchLine;    // showWatchLine: the last line said ("" after nullptr)
    bool noDelay = false;
    // setColour, putText, clearScreen: what putText wrote since the last clearScreen
    TextGrid text{White, Black, false, {}};
};

extern HeadlessConsole headless;

// Back to no keys, nothing written. The headless clock has its own reset (system/headless/clock.h).
void resetHeadless();
// The row of the text grid as a string of ScreenColumns characters, a space where nothing was written.
std::string headlessRow(int row);
