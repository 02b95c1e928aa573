// Key normalisation for the Windows console: a key event's virtual-key code, character and state in the
// key table's numbering, as the curses console delivers the same keys. Plain C++, no Windows header.
#pragma once

#include <cstdint>

// What ReadConsoleInputW says of a key pressed: the fields of its key event the game reads.
struct ConsoleKeyPress {
    uint16_t virtualKey;    // the key's virtual-key code
    char16_t character;     // the UTF-16 unit it types, 0 for none
    uint32_t state;         // the control-key state: Alt, Ctrl, Shift, NumLock, an enhanced key
    uint16_t scanCode = 0;  // the key's place on the keyboard, whatever the layout; 0 where not known
};

// The bits of the control-key state the game reads, as the console numbers them.
constexpr uint32_t RightAltPressed = 0x0001;
constexpr uint32_t LeftAltPressed = 0x0002;
constexpr uint32_t RightCtrlPressed = 0x0004;
constexpr uint32_t LeftCtrlPressed = 0x0008;
constexpr uint32_t ShiftPressed = 0x0010;
constexpr uint32_t EnhancedKey = 0x0100;

// The key a press stands for: a character 0..127 (Enter as '\n'), a key code of the key table (the
// keypad with NumLock on types its digits, without it its Home/Up/PgUp/Left/Clear/Right/End/Down/PgDn
// are the keypad's codes, the arrows the arrow codes; the Pause key PauseKey), UnusedKey for a key play has
// no use for (function and editing keys, Alt combinations, characters outside ASCII), or NoKey for one that
// is no key at all (Shift, Ctrl, Alt, the lock keys and the system keys pressed alone). The letter block goes
// by the scan code, as the page goes by the key's code: the eight keys in the places of q w e / a d / z x c
// are those letters whatever the layout types there (without Shift, Ctrl or Alt, Caps Lock or not), and those
// letters typed from any other place step nothing. Where the scan code is not known (0), the character
// counts.
int windowsKey(const ConsoleKeyPress& press);
