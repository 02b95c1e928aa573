// Inside the recording's text: the format's name and version and the notation of keys, which its
// writer and its reader share. Included by those two files only.
#pragma once

#include <cstdint>

namespace recording_notation {

inline constexpr char FormatName[] = "quendrax-recording";
inline constexpr char FormatVersion[] = "1";
constexpr char RunMark = '\\';  // begins an escape: "\xHH" one byte, "\NK" N frames of key K

// Printable keys stand for themselves; these do not, being the notation's own.
inline bool plainKey(uint8_t b) { return b > ' ' && b < 127 && b != '_' && b != '~' && b != RunMark; }

inline bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace recording_notation
