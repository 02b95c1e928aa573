// The console's table of cases (tests/console/cases.txt) on the headless console: what each writing
// case leaves on the text grid, what each key read returns waiting or not, and the alert's lines.
#include <gtest/gtest.h>

#include <string>

#include "../tests/console/console_cases.h"
#include "console/alert.h"
#include "console/console.h"
#include "console/headless/headless.h"
#include "console/keycodes.h"
#include "console/size_notice.h"

namespace {

const ConsoleCases& table()
{
    static ConsoleCases cases;
    static bool loaded = false;
    if (!loaded) {
        std::string error;
        loaded = loadConsoleCases(QUENDRAX_CONSOLE_CASES, cases, error);
        if (!loaded) ADD_FAILURE() << error;
    }
    return cases;
}

std::string expectedRow(const WriteCase& w, int row)
{
    std::string line(ScreenColumns, ' ');
    for (const CaseText& s : w.sees)
        if (s.row == row) line.replace(static_cast<size_t>(s.column), s.text.size(), s.text);
    return line;
}

TEST(ConsoleTable, IsReadWhole)
{
    EXPECT_GE(table().writes.size(), 4u);
    EXPECT_GE(table().keySections.size(), 2u);
    EXPECT_GE(table().alerts.size(), 1u);
}

TEST(ConsoleTable, WritingCasesLeaveTheScreenTheyShow)
{
    for (const WriteCase& w : table().writes) {
        SCOPED_TRACE(w.name);
        resetHeadless();
        for (const CaseText& p : w.puts) putText(p.row, p.column, p.text.c_str());
        refreshScreen();
        ASSERT_EQ(headless.shownScreens.size(), 1u);
        for (int row = 0; row < ScreenRows; ++row)
            EXPECT_EQ(headless.shownScreens[0][row], expectedRow(w, row)) << row;
    }
}

TEST(ConsoleTable, KeysReadAsTheyActWaitingOrNot)
{
    for (const KeySection& section : table().keySections) {
        SCOPED_TRACE(section.noDelay ? "no delay" : "waiting");
        resetHeadless();
        for (const KeyCase& k : section.keys)
            if (k.name != "resize") headless.keys.push_back(k.code);
        setNoDelay(section.noDelay);
        for (const KeyCase& k : section.keys) {
            if (k.name == "resize") continue;  // no size to change
            EXPECT_EQ(actsAs(readKey()), k.acts) << k.name;
        }
        EXPECT_EQ(readKey(), NoKey) << "a read past the last key";
    }
}

TEST(ConsoleTable, TheAlertKeepsItsLines)
{
    for (const AlertCase& a : table().alerts) {
        resetHeadless();
        showAlert(a.text.c_str(), a.caption.c_str(), a.detail.c_str());
        EXPECT_EQ(headless.alerts, 1);
        EXPECT_EQ(headless.lastAlertText, a.text);
        EXPECT_EQ(headless.lastAlertCaption, a.caption);
        EXPECT_EQ(headless.lastAlertDetail, a.detail);
    }
}

// What every console that draws the size notice does after a size change, the player's choice to play on
// past the notice included: kept while the console stays too small, forgotten once it is large enough.
TEST(SizeNotice, AfterAResizeTheNoticeUnlessThePlayerPlaysOnPastIt)
{
    struct Case {
        bool tooSmall, dismissedBefore;
        AfterResize shown;
        bool dismissedAfter;
    } cases[] = {
        {true, false, AfterResize::ShowNotice, false},
        {true, true, AfterResize::Redraw, true},
        {false, true, AfterResize::Redraw, false},
        {false, false, AfterResize::Redraw, false},
    };
    for (const Case& c : cases) {
        bool dismissed = c.dismissedBefore;
        EXPECT_EQ(afterResize(c.tooSmall, dismissed), c.shown) << c.tooSmall << c.dismissedBefore;
        EXPECT_EQ(dismissed, c.dismissedAfter) << c.tooSmall << c.dismissedBefore;
    }
}

}  // namespace
