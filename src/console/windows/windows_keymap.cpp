// The Windows console's key table: virtual-key codes of the keys play knows, in the key table's numbering.
#include "console/windows/windows_keymap.h"

#include "console/keycodes.h"
#include "console/layouts.h"

namespace {

struct VirtualKey {
    uint16_t code;
    int becomes;
};

// The keys that type no ASCII character and still stand for a key of the table. The keypad without
// NumLock gives Home, Up, Page Up, Left, Clear, Right, End, Down and Page Down for 7 8 9 4 5 6 1 2 3;
// the keys of the same name beside it (enhanced keys) are taken the same way, as a terminal sends the
// same bytes for both.
const VirtualKey tableKeys[] = {
    {0x24, KeyPadUpLeft},     // Home
    {0x26, KeyUpArrow},       // Up
    {0x21, KeyPadUpRight},    // Page Up
    {0x25, KeyLeftArrow},     // Left
    {0x0C, KeyPadCentre},     // Clear: keypad 5
    {0x27, KeyRightArrow},    // Right
    {0x23, KeyPadDownLeft},   // End
    {0x28, KeyDownArrow},     // Down
    {0x22, KeyPadDownRight},  // Page Down
    {0x13, PauseKey},         // Pause
};

// The scan codes of the letter block's places, in the order of BlockLetters: the keys of Q W E, A D and
// Z X C on a QWERTY keyboard, whatever the layout.
const uint16_t blockScanCodes[] = {0x10, 0x11, 0x12, 0x1E, 0x20, 0x2C, 0x2D, 0x2E};
static_assert(sizeof blockScanCodes / sizeof blockScanCodes[0] == BlockPlaces, "one scan code a place");

constexpr uint32_t ModifierKeys =
    LeftAltPressed | RightAltPressed | LeftCtrlPressed | RightCtrlPressed | ShiftPressed;

// A character typed at a place: the step letter of its place when it is one of the block's, typed
// without Shift, Ctrl or Alt (Caps Lock's capital too, as in the page); a step letter from elsewhere
// steps nothing.
int byPlace(const ConsoleKeyPress& press, int character)
{
    if (press.scanCode == 0) return character;
    for (size_t i = 0; i < BlockPlaces; ++i)
        if (press.scanCode == blockScanCodes[i]) {
            const bool plain = !(press.state & ModifierKeys) && character > 0x20 && character < 0x7F;
            return plain ? BlockLetters[i] : character;
        }
    return isBlockLetter(character) ? UnusedKey : character;
}

// Keys that are no key on their own: a terminal never sends anything for them.
const uint16_t notKeys[] = {
    0x10, 0x11, 0x12,                    // Shift, Ctrl, Alt
    0x14, 0x90, 0x91,                    // Caps Lock, Num Lock, Scroll Lock
    0x5B, 0x5C, 0x5D,                    // the system keys and the menu key
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,  // left and right Shift, Ctrl, Alt
};

constexpr uint16_t ReturnKey = 0x0D;
constexpr uint16_t EscapeKey = 0x1B;

}  // namespace

int windowsKey(const ConsoleKeyPress& press)
{
    for (uint16_t k : notKeys)
        if (press.virtualKey == k) return NoKey;
    if (press.state & (LeftAltPressed | RightAltPressed)) {
        // AltGr is Ctrl and the right Alt: a character it types is a character like any other.
        if (!(press.state & RightAltPressed) || press.character == 0) return UnusedKey;
    }
    // Esc by its key, whatever character the console gives with it (Wine's gives none).
    if (press.virtualKey == EscapeKey) return EscKey;
    if (press.virtualKey == ReturnKey)
        return press.state & EnhancedKey ? static_cast<int>(KeyPadEnter) : '\n';
    if (press.character != 0) return press.character < 0x80 ? byPlace(press, press.character) : UnusedKey;
    for (const VirtualKey& k : tableKeys)
        if (press.virtualKey == k.code) return k.becomes;
    return UnusedKey;
}
