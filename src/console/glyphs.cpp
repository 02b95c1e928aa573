// The glyph set table and its UTF-8 encoding.
#include "console/glyphs.h"

const GlyphLook glyphSet[] = {
    {0, U' ', ' '},        // blank cell
    {1, U'\u263A', 'o'},   // body
    {2, U'\u263B', '@'},   // soldiers
    {4, U'\u2666', '+'},   // mine
    {38, U'&', '&'},       // gore
    {42, U'*', '*'},       // shrapnel
    {157, U'\u00A5', 'Y'}, // bomb
    {174, U'\u00AB', '<'}, // shell
    {176, U'\u2591', ':'}, // scorch, blood, fire
    {219, U'\u2588', '#'}, // goal line, bomber
    {220, U'\u2584', '_'}, // bomber
    {223, U'\u2580', '^'}, // bomber
    {249, U'\u2219', '.'}, // bullet
};
const int glyphSetSize = static_cast<int>(sizeof glyphSet / sizeof glyphSet[0]);

static const GlyphLook* findGlyph(uint8_t code)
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

char glyphAscii(uint8_t code)
{
    const GlyphLook* g = findGlyph(code);
    return g ? g->ascii : ' ';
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
