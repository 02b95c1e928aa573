// The glyph set: each code page 437 code the game draws, with its picture and its stand-ins.
#pragma once

#include <cstdint>

struct GlyphLook {
    uint8_t code;
    char32_t picture;  // Unicode picture; glyph 0 is a space
    char ascii;        // stand-in where no picture can be shown
    char lineDrawing;  // key of the closest line-drawing character (as in a terminal's acsc), 0 for none
};

// Every glyph the game draws, defined once.
extern const GlyphLook glyphSet[];
extern const int glyphSetSize;

// The glyph of a code in the set, or nullptr.
const GlyphLook* findGlyph(uint8_t code);
// The picture of a code; codes outside the set show as a space.
char32_t glyphPicture(uint8_t code);
// Appends the UTF-8 form of a picture to out, returns the new end.
char* appendUtf8(char32_t c, char* out);
