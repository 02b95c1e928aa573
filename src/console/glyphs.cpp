// The glyph set table and its UTF-8 encoding.
#include "console/glyphs.h"

const GlyphLook glyphSet[] = {
    {0, U' ', ' ', 0},           // blank cell
    {1, U'\u263A', 'o', 0},      // body
    {2, U'\u263B', '@', 0},      // soldiers; the player's shape
    {4, U'\u2666', '+', '`'},    // mine: diamond
    {5, U'\u2663', 'W', 0},      // wanderers' shape: club
    {30, U'\u25B2', 'C', '-'},   // chasers' shape: triangle; the line-drawing up arrow
    {38, U'&', '&', 0},          // gore
    {42, U'*', '*', 0},          // shrapnel
    {157, U'\u00A5', 'Y', 0},    // bomb
    {174, U'\u00AB', '<', 0},    // shell
    {176, U'\u2591', ':', 'a'},  // scorch, blood, fire: checker board
    {219, U'\u2588', '#', '0'},  // goal line, bomber: solid block
    {220, U'\u2584', '_', 's'},  // bomber: scan line 9, the lowest
    {223, U'\u2580', '^', 'o'},  // bomber: scan line 1, the highest
    {232, U'\u03A6', 'G', 0},    // gunners' shape: a circle crossed (Phi)
    {249, U'\u2219', '.', '~'},  // bullet: bullet
};
const int glyphSetSize = static_cast<int>(sizeof glyphSet / sizeof glyphSet[0]);

const GlyphLook* findGlyph(uint8_t code)
{
    for (const GlyphLook& g : glyphSet)
        if (g.code == code) return &g;
    return nullptr;
}

char32_t glyphPicture(uint8_t code)
{
    const GlyphLook* g = findGlyph(code);
    return g ? g->picture : U' ';
}

char* appendUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}
