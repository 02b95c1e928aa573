// Text from the environment (the terminal type and the like) made safe to quote in a one-line message.
#pragma once

#include <cstddef>

// How many characters of such text a message shows, escapes counted as written; "..." follows when
// the text was longer.
constexpr size_t MessageTextLimit = 60;
constexpr size_t MessageTextSize = MessageTextLimit + sizeof "...";

// text as it may stand inside double quotes in a message: every byte outside printable ASCII as an
// escape (\n, \r, \t, else \xNN), the backslash as \\ and the double quote as \", so that nothing
// reaches the terminal as a control sequence or a line break. Cut at MessageTextLimit characters, never
// inside an escape. A null text is empty.
void messageText(const char* text, char (&out)[MessageTextSize]);
