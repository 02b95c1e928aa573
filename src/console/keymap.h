// Key normalisation: the curses key codes and the terminal's escape sequences, in the key table's numbering.
#pragma once

#include <cstdint>

// Codes of the key table's numbering that keys arrive as (their low bytes are what the table matches).
enum TableKey : int {
    KeyDownArrow = 0x102,
    KeyUpArrow = 0x103,
    KeyLeftArrow = 0x104,
    KeyRightArrow = 0x105,
    KeyPadUpLeft = 0x1C1,     // keypad 7
    KeyPadUp = 0x1C2,         // keypad 8
    KeyPadUpRight = 0x1C3,    // keypad 9
    KeyPadLeft = 0x1C4,       // keypad 4
    KeyPadCentre = 0x1C5,     // keypad 5
    KeyPadRight = 0x1C6,      // keypad 6
    KeyPadDownLeft = 0x1C7,   // keypad 1
    KeyPadDown = 0x1C8,       // keypad 2
    KeyPadDownRight = 0x1C9,  // keypad 3
    KeyPadSlash = 0x1CA,
    KeyPadEnter = 0x1CB,
    KeyPadPoint = 0x1CE,
    KeyPadStar = 0x1CF,
    KeyPadMinus = 0x1D0,
    KeyPadPlus = 0x1D1,
    KeyPadZero = 0x1FA,
};

constexpr int NoKey = -1;
constexpr int EscapeByte = 27;

// A byte sequence some terminals send for a keypad or cursor key, which curses is taught at start-up
// (many terminal descriptions leave them out), and the key it stands for.
struct ExtraSequence {
    const char* bytes;
    int becomes;
};
extern const ExtraSequence extraSequences[];
extern const int extraSequenceCount;

// The private curses key codes the extra sequences are bound to: ExtraKeyBase + their index.
// Far above every code curses hands out itself, its own extended keys included.
constexpr int ExtraKeyBase = 0x7100;

// A code from curses (a byte 0..255, a key code, or an extra sequence's private code) in the key
// table's numbering: bytes pass unchanged; keys the game has no use for (function keys, combinations
// with Alt or Ctrl, a resize) become NoKey, as does curses' "nothing" (-1).
int normaliseKey(int code);

// What is left of an escape sequence after its Esc, read one code at a time: an Alt combination is
// Esc and one byte; a control sequence (Esc [ or Esc O) runs to its final byte 0x40..0x7E.
enum class EscapeTail : uint8_t { Start, Parameters, Done };
EscapeTail feedEscapeTail(EscapeTail state, int code);
