// Players' names and the log's escaping.
#include "hall/names.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The characters of Unicode's format category (Cf), the line and paragraph separators and the
// byte-order mark, by ranges of code points: shown as nothing, they would let a name look like another.
struct Range {
    uint32_t first, last;
};
const Range invisible[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

// Unicode's spaces (Zs): at either end of a name they would let two names that look alike differ.
const Range spaces[] = {
    {0x0020, 0x0020}, {0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200A},
    {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

template <size_t N>
bool within(const Range (&ranges)[N], uint32_t c)
{
    for (const Range& r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

// The characters a name may not hold because markup gives them a meaning (a page's tags and
// entities, an attribute's quotes, Markdown's code), and those by which text tries SQL (a statement's
// end, an escape); '--', which begins an SQL comment, is checked as a pair. The apostrophe stays:
// O'Brien is a name.
const char markup[] = "<>&\"`";
const char sqlLike[] = ";\\";

bool oneOf(const char* set, uint32_t c)
{
    return c > 0 && c < 0x80 && std::strchr(set, static_cast<int>(c)) != nullptr;
}

// The code point at text[i], i moved past it; false for a byte sequence that is not UTF-8 (overlong,
// a surrogate, beyond U+10FFFF, cut short).
bool nextCodePoint(const std::string& text, size_t& i, uint32_t& c)
{
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
    const uint8_t lead = byte(i);
    size_t more = 0;
    uint32_t least = 0;
    if (lead < 0x80) return c = lead, ++i, true;
    if (lead >= 0xC2 && lead <= 0xDF) more = 1, c = lead & 0x1Fu, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) more = 2, c = lead & 0x0Fu, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) more = 3, c = lead & 0x07u, least = 0x10000;
    else return false;
    if (i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        c = (c << 6) | (byte(i + k) & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += more + 1;
    return true;
}

}  // namespace

bool checkName(const std::string& name, std::string& why)
{
    if (name.empty()) return why = "the name is empty: give 1 to 24 characters", false;
    size_t count = 0;
    uint32_t c = 0, last = 0;
    for (size_t i = 0; i < name.size(); ++count) {
        if (!nextCodePoint(name, i, c)) return why = "the name is not well-formed UTF-8", false;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return why = "the name holds a control character", false;
        if (within(invisible, c)) return why = "the name holds an invisible format character", false;
        const bool isMarkup = oneOf(markup, c), isSql = oneOf(sqlLike, c) || (c == '-' && last == '-');
        if (isMarkup || isSql) {
            const std::string held = c == '-' ? "--" : std::string(1, static_cast<char>(c));
            why = "the name holds '" + held + "', " +
                  (isMarkup ? "markup: no < > & \" or ` in a name"
                            : "by which text tries SQL: no ; \\ or -- in a name");
            return false;
        }
        if (count == 0 && within(spaces, c)) return why = "the name begins with a space", false;
        last = c;
    }
    if (within(spaces, last)) return why = "the name ends with a space", false;
    if (count > MostNameCharacters) return why = "the name is longer than 24 characters", false;
    return true;
}

std::string escapedForLog(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b > 0x7E || b == '\\' || b == '"') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}
