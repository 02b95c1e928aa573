// Key codes: the numbering keys arrive in from the console, shared by the console that reads them and
// the rules that act on them.
#pragma once

#include <cstdint>

// The codes the arrow and keypad keys arrive as: the numbering of a curses library in keypad mode, which
// the console maps every terminal's keys onto. The key table matches their low bytes.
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

// Esc: the key that quits a level, and the byte that begins a terminal's escape sequences.
constexpr int EscKey = 27;

// What the console's key read returns when no key waits: no key at all.
constexpr int NoKey = -1;

// The byte of a key code that the rules act on: everything above the low 8 bits is dropped.
constexpr uint8_t keyByte(int code) { return static_cast<uint8_t>(code & 0xFF); }

// The key byte of a frame in which no key waited: no rule of the key table matches it and it steps
// nothing.
constexpr uint8_t NoKeyByte = 255;
static_assert(keyByte(NoKey) == NoKeyByte, "no key's low byte is the no-key byte");

// A key was pressed that play has no use for: it ends a waiting text screen and nothing else. Its low
// byte is the no-key byte, so no rule of the key table matches it and it steps nothing wherever it goes.
constexpr int UnusedKey = 0x1FF;
static_assert(keyByte(UnusedKey) == NoKeyByte, "a key without use acts as no key");

// The Pause key, where the console can tell it: play holds on it as on P, and it reaches no rule. Its low
// byte is the no-key byte, so wherever else it goes it acts as no key.
constexpr int PauseKey = 0x2FF;
static_assert(keyByte(PauseKey) == NoKeyByte, "the Pause key reaches no rule");
