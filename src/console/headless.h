// Controls of the headless console: scripted keys, a stepping clock, a text grid for putText,
// and a record of flushes and alerts. Linked into the headless driver and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HeadlessConsole {
    std::vector<int> keys;  // read in order by readKey; -1 once they run out
    size_t nextKey = 0;
    uint32_t clock = 0;                                  // what tickCount() returns next
    uint32_t clockStep = 10;                             // added to clock after every reading
    int flushes = 0;                                     // flushFrame calls
    int refreshes = 0;                                   // refreshScreen calls
    std::vector<std::vector<std::string>> shownScreens;  // the text grid's 25 rows at each refreshScreen
    int alerts = 0;                                      // showAlert calls
    std::string lastAlertText, lastAlertCaption, lastAlertDetail;  // the last alert's lines
    std::string textAtAlert;  // the text grid's rows, joined, when the last alert was raised
    bool noDelay = false;
    int fg = 7, bg = 0;  // colour last set by setColour
    bool bold = false;
    char text[25][81];  // what putText wrote since the last clearScreen
    uint8_t textFg[25][80];
    uint8_t textBold[25][80];
};

extern HeadlessConsole headless;

// Back to no keys, clock 0 stepping by 10, nothing written.
void resetHeadless();
// The row of the text grid as a string of 80 characters.
std::string headlessRow(int row);
