// Unit tests of the curses console's message text: what an alert shows of a message.
#include <gtest/gtest.h>

#include <cstring>

#include "console/message_text.h"

TEST(MessageText, ControlCharactersAreEscapedOnOneShortLine)
{
    const std::string sixty(60, 'x');
    std::string fifteenEscapes;
    for (int i = 0; i < 15; ++i) fifteenEscapes += "\\x1b";
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"xterm-256color", "xterm-256color"},
        {"\033[31mred", "\\x1b[31mred"},
        {"xterm\nfake line", "xterm\\nfake line"},
        {"a\tb\rc\x07"
         "d",
         "a\\tb\\rc\\x07d"},
        {"back\\slash", "back\\\\slash"},              // a written-out "\n" stays apart from a line break
        {"say \"hi\"", "say \\\"hi\\\""},              // the message quotes it
        {"\x7f\x9b\xc3\xa9", "\\x7f\\x9b\\xc3\\xa9"},  // DEL, the 8-bit CSI, bytes outside ASCII
        {"", ""},
        {sixty, sixty},
        {sixty + "y", sixty + "..."},
        {std::string(59, 'x') + "\n", std::string(59, 'x') + "..."},  // an escape is never cut
        {std::string(58, 'x') + "\n", std::string(58, 'x') + "\\n"},
        {std::string(500, '\033'), fifteenEscapes + "..."},
    };
    for (const auto& c : cases) {
        char shown[MessageTextSize];
        messageText(c.text.c_str(), shown);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(std::strlen(shown), MessageTextLimit + 3);
    }
    char shown[MessageTextSize];
    messageText(nullptr, shown);
    EXPECT_STREQ(shown, "");
}
