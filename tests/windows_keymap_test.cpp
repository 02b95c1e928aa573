// The Windows console's key table: every key play knows arrives as the code the curses console gives
// the same key, whatever NumLock says; keys play has no use for, and keys that are no key, likewise.
#include <gtest/gtest.h>

#include <cctype>

#include "console/keycodes.h"
#include "console/windows/windows_keymap.h"
#include "layout_cases.h"

namespace {

constexpr uint32_t NumLockOn = 0x0020;
constexpr uint32_t LeftCtrl = 0x0008;
constexpr uint32_t ShiftOn = 0x0010;

struct KeyCase {
    const char* name;
    ConsoleKeyPress press;
    int code;
};

TEST(WindowsKeys, EachPressArrivesAsTheCursesConsoleDeliversIt)
{
    const KeyCase cases[] = {
        // The keypad with NumLock on types its digits.
        {"keypad 7", {0x67, u'7', NumLockOn}, '7'},
        {"keypad 8", {0x68, u'8', NumLockOn}, '8'},
        {"keypad 5", {0x65, u'5', NumLockOn}, '5'},
        {"keypad 3", {0x63, u'3', NumLockOn}, '3'},
        // Without NumLock: its Home, Up, Page Up, Left, Clear, Right, End, Down, Page Down.
        {"keypad Home", {0x24, 0, 0}, KeyPadUpLeft},
        {"keypad Up", {0x26, 0, 0}, KeyUpArrow},
        {"keypad Page Up", {0x21, 0, 0}, KeyPadUpRight},
        {"keypad Left", {0x25, 0, 0}, KeyLeftArrow},
        {"keypad Clear", {0x0C, 0, 0}, KeyPadCentre},
        {"keypad Right", {0x27, 0, 0}, KeyRightArrow},
        {"keypad End", {0x23, 0, 0}, KeyPadDownLeft},
        {"keypad Down", {0x28, 0, 0}, KeyDownArrow},
        {"keypad Page Down", {0x22, 0, 0}, KeyPadDownRight},
        // The keys of the same name beside the keypad, NumLock on or not.
        {"Up", {0x26, 0, EnhancedKey | NumLockOn}, KeyUpArrow},
        {"Down", {0x28, 0, EnhancedKey}, KeyDownArrow},
        {"Left", {0x25, 0, EnhancedKey}, KeyLeftArrow},
        {"Right", {0x27, 0, EnhancedKey}, KeyRightArrow},
        {"Home", {0x24, 0, EnhancedKey}, KeyPadUpLeft},
        {"Page Down", {0x22, 0, EnhancedKey}, KeyPadDownRight},
        // Letters, digits and Esc as their characters; Esc also where the console gives it none.
        {"q", {0x51, u'q', 0}, 'q'},
        {"x", {0x58, u'x', NumLockOn}, 'x'},
        {"Q", {0x51, u'Q', ShiftOn}, 'Q'},
        {"main 6", {0x36, u'6', 0}, '6'},
        {"Esc", {0x1B, 0x1B, 0}, EscKey},
        {"Esc without its character", {0x1B, 0, 0}, EscKey},
        {"Enter", {0x0D, u'\r', 0}, '\n'},
        {"keypad Enter", {0x0D, u'\r', EnhancedKey}, KeyPadEnter},
        {"Ctrl-A", {0x41, 1, LeftCtrl}, 1},
        // AltGr types a character like any other.
        {"AltGr-Q", {0x51, u'@', RightAltPressed | LeftCtrl}, '@'},
        // Keys play has no use for.
        {"F5", {0x74, 0, 0}, UnusedKey},
        {"Insert", {0x2D, 0, EnhancedKey}, UnusedKey},
        {"Alt-x", {0x58, u'x', LeftAltPressed}, UnusedKey},
        {"right Alt alone with a key", {0x58, 0, RightAltPressed}, UnusedKey},
        {"e acute", {0xDE, 0xE9, 0}, UnusedKey},
        // Keys that are no key on their own.
        {"Shift", {0x10, 0, ShiftOn}, NoKey},
        {"Ctrl", {0x11, 0, LeftCtrl}, NoKey},
        {"Alt", {0x12, 0, LeftAltPressed}, NoKey},
        {"NumLock", {0x90, 0, NumLockOn}, NoKey},
        {"Caps Lock", {0x14, 0, 0}, NoKey},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(windowsKey(c.press), c.code) << c.name;
}

}  // namespace

namespace {

// A virtual-key code such as the layout gives the character: its capital for a letter, one of the
// punctuation keys' codes for the rest (the key table reads the character, not this code).
uint16_t virtualKeyOf(char c) { return std::isalpha(static_cast<unsigned char>(c)) ? std::toupper(c) : 0xBA; }

}  // namespace

// The console's scan code is the key's place: on every layout the eight places step as QWERTY's letters
// there, and a step letter typed anywhere else steps nothing.
TEST(WindowsKeys, TheLetterBlockGoesByScanCodeOnEveryLayout)
{
    for (const LayoutRow& row : layoutRows) {
        for (int i = 0; i < 8; ++i) {
            const char c = row.places[i];
            const ConsoleKeyPress press{virtualKeyOf(c), static_cast<char16_t>(c), 0, placeScanCodes[i]};
            EXPECT_EQ(stepGiven(windowsKey(press)), placeSteps[i]) << row.name << " place " << i;
        }
        for (const StrayLetter& stray : row.strays)
            if (stray.typed) {
                const ConsoleKeyPress press{virtualKeyOf(stray.typed), static_cast<char16_t>(stray.typed), 0,
                                            stray.scanCode};
                EXPECT_EQ(windowsKey(press), UnusedKey) << row.name << " " << stray.typed;
            }
    }
}

TEST(WindowsKeys, ShiftCtrlAndAltAtThePlacesTypeTheirCharactersAndPausePauses)
{
    const KeyCase cases[] = {
        {"AZERTY Shift-A in Q's place", {0x41, u'A', ShiftOn, 0x10}, 'A'},
        {"AZERTY Caps Lock A in Q's place", {0x41, u'A', 0, 0x10}, 'q'},
        {"Ctrl in E's place", {0x45, 5, LeftCtrl, 0x12}, 5},
        {"AltGr-E in E's place", {0x45, u'@', RightAltPressed | LeftCtrl, 0x12}, '@'},
        {"P in its place", {0x50, u'p', 0, 0x19}, 'p'},
        {"Pause", {0x13, 0, 0, 0x45}, PauseKey},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(windowsKey(c.press), c.code) << c.name;
}
