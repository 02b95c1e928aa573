// What a player may be called in the hall, and text from outside made safe for the log.
#pragma once

#include <string>

// The longest name, in characters (code points).
constexpr size_t MostNameCharacters = 24;

// True when name is 1 to 24 characters of well-formed UTF-8, each printable: no control or format
// characters (the invisible ones that reorder or hide text), no line or paragraph separators, no
// space at either end (refused, not trimmed), no markup (< > & " `) and nothing by which text tries
// SQL (; \ --); the apostrophe is taken. Otherwise false with one line saying why.
bool checkName(const std::string& name, std::string& why);
// The text with every byte outside printable ASCII, the backslash and the double quote written as
// \xHH: what a request brings never reaches the log as it came.
std::string escapedForLog(const std::string& text);
