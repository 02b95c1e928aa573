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
    // When keys[i] comes, on the millisecond count, for a test of the frames keys land on; empty: every
    // key is there from the start. readKey finds no key that has not come by tickCount().
    std::vector<uint32_t> arrivals;
    // Set by such a test: the waits move the clock on to where they end (the target, or a key's arrival
    // before it) through it. Unset, a wait returns at once, as the headless clock steps at every reading.
    void (*clockTo)(uint32_t moment) = nullptr;
    int waits = 0;            // waitUntil and waitForKeyUntil calls that gave the processor away
    bool wokeForKey = false;  // the waits: the last one ended as the next key came
    int flushes = 0;          // flushFrame calls
    int refreshes = 0;        // refreshScreen calls
    std::vector<std::vector<std::string>> shownScreens;  // the text grid's rows at each refreshScreen
    int alerts = 0;                                      // showAlert calls
    std::string lastAlertText, lastAlertCaption, lastAlertDetail;  // the last alert's lines
    std::string textAtAlert;  // the text grid's rows, joined, when the last alert was raised
    std::string watchLine;    // showWatchLine: the last line said ("" after nullptr)
    bool noDelay = false;
    // setColour, putText, clearScreen, flushFrame: what putText wrote since the last clearScreen or frame
    TextGrid text{White, Black, false, false, {}};
};

extern HeadlessConsole headless;

// Back to no keys, nothing written. The headless clock has its own reset (system/headless/clock.h).
void resetHeadless();
// The row of the text grid as a string of ScreenColumns characters, a space where nothing was written.
std::string headlessRow(int row);
