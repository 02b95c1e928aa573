// Escaping and cutting text from outside the game for messages.
#include "console/message_text.h"

#include <cstdio>
#include <cstring>

namespace {

// The escape of one byte, or its own character where it needs none.
void escapeByte(unsigned char c, char (&escape)[5])
{
    const char* named = nullptr;
    switch (c) {
    case '\n': named = "\\n"; break;
    case '\r': named = "\\r"; break;
    case '\t': named = "\\t"; break;
    case '\\': named = "\\\\"; break;
    case '"': named = "\\\""; break;
    default: break;
    }
    // The named escapes go first: backslash and double quote are printable, so the next branch
    // would let them through bare.
    if (named) std::snprintf(escape, sizeof escape, "%s", named);
    else if (c >= 0x20 && c < 0x7F) std::snprintf(escape, sizeof escape, "%c", c);
    else std::snprintf(escape, sizeof escape, "\\x%02x", c);
}

}  // namespace

std::string messageText(const char* text)
{
    std::string out;
    for (const char* p = text; p && *p; ++p) {
        // Room for the longest escape, four characters such as \x1b, and its terminator.
        char escape[5];
        escapeByte(static_cast<unsigned char>(*p), escape);
        out += escape;
    }
    return out;
}

void messageText(const char* text, char (&out)[MessageTextSize])
{
    size_t length = 0;
    for (const char* p = text; p && *p; ++p) {
        char escape[5];
        escapeByte(static_cast<unsigned char>(*p), escape);
        const size_t n = std::strlen(escape);
        // Tested before copying, so an escape goes in whole or not at all: at length 58, \x1b
        // would make 62, and the dots start at 58. Exactly 60 still fits uncut.
        if (length + n > MessageTextLimit) {
            // sizeof counts the terminator, so even from 60 these four bytes just fill out.
            std::memcpy(out + length, "...", sizeof "...");
            return;
        }
        std::memcpy(out + length, escape, n);
        length += n;
    }
    out[length] = 0;
}
