// Key normalisation: curses key codes, escape sequences and characters outside ASCII, in the key table's
// numbering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

#include "console/keycodes.h"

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
// table's numbering: ASCII passes unchanged (control characters included); a byte from 128 up, which
// begins a character outside ASCII, and keys the game has no use for (function keys, editing keys,
// combinations with Ctrl) become UnusedKey; curses' "nothing" (-1), a resize and a mouse report are no
// key at all: NoKey.
int normaliseKey(int code);

// Reading the rest of a character outside ASCII, in the locale's encoding, one code at a time.
enum class CharacterEnd : uint8_t {
    NeedsMore,  // the byte belongs to the character, which goes on
    Whole,      // the byte ends the character
    Before,     // the character ended before this code (a key, nothing, a byte that cannot follow):
                // the code is read again on its own
};
// Feeds the next code after a byte from 128 up began a character; the first call gets that byte, with
// first set and state zeroed. Bytes that cannot make a character in the locale's encoding are one
// character on their own, so no key is lost inside them.
CharacterEnd feedCharacter(std::mbstate_t& state, int code, bool first);

// What is left of an escape sequence after its Esc, read one code at a time: an Alt combination is
// Esc and one byte; a control sequence (Esc [ or Esc O) runs to its final byte 0x40..0x7E.
enum class EscapeTail : uint8_t { Start, Parameters, Done };
EscapeTail feedEscapeTail(EscapeTail state, int code);
// What is left of a mouse report once its start has been read: the three bytes of the older form
// (Esc [ M), or the parameters and final byte of the newer one (Esc [ <). start is how the report
// begins, such as the terminal's kmous capability, with which curses reads it as KEY_MOUSE and leaves
// the rest unread where the game has not asked for mouse events.
enum class MouseReportRest : uint8_t { None, ThreeBytes, ToFinalByte };
MouseReportRest mouseReportRest(const char* start);

// What an Esc and the codes its sequence took after it stand for: a report the terminal makes of its
// own accord (focus in Esc [ I, focus out Esc [ O, a mouse report Esc [ < ... M or m, or the start
// Esc [ M of one in the older form) is NoKey; an Alt combination or a sequence the game does not know
// is UnusedKey. rest says what of a mouse report is still to be read.
int escapeSequenceKey(const int* tail, size_t length, MouseReportRest& rest);
