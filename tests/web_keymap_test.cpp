// The page's keys: each browser key event reaches the rules as the character the terminal's key gives.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>

#include "battlefield/keys.h"
#include "console/keycodes.h"
#include "console/web/web_keymap.h"
#include "layout_cases.h"

namespace {

// What the frame loop acts on for a code: its low byte, translated.
int actedOn(int code)
{
    uint8_t key = keyByte(code);
    translateKey(key);
    return key;
}

struct StepRow {
    const char* code;
    const char* key;
    char becomes;
};

class PageStepKeys : public testing::TestWithParam<StepRow> {};

// A row as the test's name shows it, the same on every build: its key code and key, e.g. Numpad7_Home
// or Space_Space (the bytes of the record, which Google Test shows otherwise, hold pointers).
void PrintTo(const StepRow& row, std::ostream* out)
{
    std::string key;
    for (const char* c = row.key; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) key += *c;
    *out << row.code << '_' << (key.empty() ? row.code : key);
}

TEST_P(PageStepKeys, ReachTheRulesAsTheTerminalsDo)
{
    const StepRow& row = GetParam();
    const int code = webKeyCode(row.code, row.key, 0);
    EXPECT_EQ(actedOn(code), row.becomes) << row.code << " / " << row.key;
    EXPECT_TRUE(webKeyKeptFromPage(code)) << row.code;
}

// The keypad by its physical keys, with NumLock on (digits) and off (cursor keys); arrows and the
// cursor keys; the letters and digits as typed.
INSTANTIATE_TEST_SUITE_P(
    Keys, PageStepKeys,
    testing::Values(
        StepRow{"Numpad7", "7", '7'}, StepRow{"Numpad7", "Home", '7'}, StepRow{"Numpad8", "8", '8'},
        StepRow{"Numpad8", "ArrowUp", '8'}, StepRow{"Numpad9", "PageUp", '9'},
        StepRow{"Numpad4", "ArrowLeft", '4'}, StepRow{"Numpad5", "Clear", '5'}, StepRow{"Numpad5", "5", '5'},
        StepRow{"Numpad6", "ArrowRight", '6'}, StepRow{"Numpad1", "End", '1'}, StepRow{"Numpad2", "2", '2'},
        StepRow{"Numpad3", "PageDown", '3'}, StepRow{"Numpad0", "Insert", '0'},
        StepRow{"ArrowUp", "ArrowUp", '8'}, StepRow{"ArrowDown", "ArrowDown", '2'},
        StepRow{"ArrowLeft", "ArrowLeft", '4'}, StepRow{"ArrowRight", "ArrowRight", '6'},
        StepRow{"Home", "Home", '7'}, StepRow{"End", "End", '1'}, StepRow{"PageUp", "PageUp", '9'},
        StepRow{"PageDown", "PageDown", '3'}, StepRow{"KeyQ", "q", 'q'}, StepRow{"KeyW", "w", 'w'},
        StepRow{"KeyE", "e", 'e'}, StepRow{"KeyA", "a", 'a'}, StepRow{"KeyD", "d", 'd'},
        StepRow{"KeyZ", "z", 'z'}, StepRow{"KeyX", "x", 'x'}, StepRow{"KeyC", "c", 'c'},
        // The letter block by place: AZERTY's a in Q's place steps up-left, its q in A's place left,
        // a Cyrillic letter in W's place up, Caps Lock's capital as the small letter.
        StepRow{"KeyQ", "a", 'q'}, StepRow{"KeyA", "q", 'a'}, StepRow{"KeyW", "\xD1\x86", 'w'},
        StepRow{"KeyZ", "w", 'z'}, StepRow{"KeyE", "E", 'e'}, StepRow{"Digit6", "6", '6'},
        StepRow{"Escape", "Escape", 27}, StepRow{"Space", " ", ' '}, StepRow{"Enter", "Enter", '\n'},
        StepRow{"Tab", "Tab", '\t'}));

TEST(PageKeys, ShiftedLettersAreTheCharactersTyped)
{
    // As in a terminal, a capital letter steps nothing; digits and other letters are read as typed.
    EXPECT_EQ(webKeyCode("KeyQ", "Q", WebShift), 'Q');
    EXPECT_EQ(webKeyCode("KeyQ", "A", WebShift), 'A');
    EXPECT_EQ(actedOn(webKeyCode("KeyQ", "Q", WebShift)), 'Q');
    EXPECT_EQ(webKeyCode("Numpad6", "ArrowRight", WebShift), KeyPadRight);
    EXPECT_EQ(webKeyCode("KeyP", "p", 0), 'p');
    EXPECT_EQ(webKeyCode("Digit1", "&", 0), '&');
}

TEST(PageKeys, KeysWithoutUseEndATextScreenAndKeepTheirBrowserMeaning)
{
    for (const char* key : {"F5", "F12", "Insert", "Delete", "Backspace", "ContextMenu", "\xC3\xA9"}) {
        EXPECT_EQ(webKeyCode("", key, 0), UnusedKey) << key;
        EXPECT_FALSE(webKeyKeptFromPage(UnusedKey));
    }
}

TEST(PageKeys, ModifiersAloneDeadKeysAndBrowserShortcutsAreNoKey)
{
    for (const char* key : {"Shift", "Control", "Alt", "Meta", "CapsLock", "NumLock", "Dead", "Process", ""})
        EXPECT_EQ(webKeyCode("", key, 0), NoKey) << key;
    EXPECT_EQ(webKeyCode("KeyR", "r", WebCtrl), NoKey);
    EXPECT_EQ(webKeyCode("ArrowDown", "ArrowDown", WebAlt), NoKey);
    EXPECT_EQ(webKeyCode("KeyC", "c", WebMeta), NoKey);
    // Ctrl and Alt together are AltGr on some systems: the character typed counts.
    EXPECT_EQ(webKeyCode("KeyQ", "@", WebCtrl | WebAlt), '@');
    EXPECT_EQ(webKeyCode("KeyQ", "q", WebCtrl | WebAlt | WebMeta), NoKey);
    EXPECT_FALSE(webKeyKeptFromPage(NoKey));
}

}  // namespace

// The page reads the key's code: on every layout the eight places step as QWERTY's letters there, and
// a step letter typed anywhere else (z in QWERTZ's Y) steps nothing.
TEST(PageKeys, TheLetterBlockGoesByPlaceOnEveryLayout)
{
    for (const LayoutRow& row : layoutRows) {
        for (int i = 0; i < 8; ++i) {
            const char typed[2] = {row.places[i], '\0'};
            EXPECT_EQ(stepGiven(webKeyCode(placeCodes[i], typed, 0)), placeSteps[i]) << row.name << " " << i;
        }
        for (const StrayLetter& stray : row.strays)
            if (stray.typed) {
                const char typed[2] = {stray.typed, '\0'};
                EXPECT_EQ(webKeyCode(stray.webCode, typed, 0), UnusedKey) << row.name << " " << stray.typed;
            }
    }
}
