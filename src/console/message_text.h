// Text from outside the game (the terminal type, a file's path) made safe to quote in a one-line
// message: the terminal's messages and the recordings' alike.
#pragma once

#include <cstddef>
#include <string>

// How many characters of such text a short message shows, escapes counted as written; "..." follows
// when the text was longer.
constexpr size_t MessageTextLimit = 60;
constexpr size_t MessageTextSize = MessageTextLimit + sizeof "...";

// text as it may stand in a message: every byte outside printable ASCII as an escape (\n, \r, \t,
// else \xNN), the backslash as \\ and the double quote as \", so that nothing reaches the terminal as
// a control sequence or a line break. A null text is empty.
std::string messageText(const char* text);
// The same, cut at MessageTextLimit characters, never inside an escape.
void messageText(const char* text, char (&out)[MessageTextSize]);
