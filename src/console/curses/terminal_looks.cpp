// Colour constants, bright pairs, character-set choice and glyph stand-ins for the terminal console.
#define NCURSES_NOMACROS 1
#include "console/curses/terminal_looks.h"

#include <curses.h>

#include <cstring>
#include <strings.h>

#include "console/framebuffer.h"

// Curses numbers red 1 and blue 4, the reverse of the game, so colours must pass through this
// table; index it with 0..7 only.
const short cursesColour[8] = {
    COLOR_BLACK,    // 0 black
    COLOR_BLUE,     // 1 blue
    COLOR_GREEN,    // 2 green
    COLOR_CYAN,     // 3 cyan
    COLOR_RED,      // 4 red
    COLOR_MAGENTA,  // 5 magenta
    COLOR_YELLOW,   // 6 brown, which curses calls yellow
    COLOR_WHITE,    // 7 white
};

// The masks keep the result within 64..127 whatever comes in: fg 4 on bg 1 gives 64 + 32 + 1 = 97.
int brightPairNumber(int fg, int bg) { return BrightPairBase + (fg & 7) * 8 + (bg & 7); }

bool terminalHasBrightColours(int colours, int pairs)
{
    // Bright foregrounds reach colour 15 and bright pairs reach 127, hence at least 16 colours and
    // 128 pairs.
    return colours >= 16 && pairs >= BrightPairBase + BrightPairCount;
}

int cellPair(int fg, int bg, bool bold, bool brightColours)
{
    return bold && brightColours ? brightPairNumber(fg, bg) : pairNumber(fg & 7, bg & 7);
}

uint8_t monoAttributes(CellKind kind, bool bold, uint8_t offered)
{
    uint8_t wanted = bold ? MonoBold : 0;
    // These cases replace the bold bit instead of adding to it.
    if (kind == PlayerCell) wanted = offered & MonoReverse ? MonoReverse : MonoBold | MonoUnderline;
    else if (kind == ChaserCell) wanted = offered & MonoUnderline ? MonoUnderline : MonoDim;
    // Drops what the terminal lacks: a player cell with only bold and dim offered wants 3 and gets
    // 1.
    return wanted & offered;
}

bool isUtf8Codeset(const char* codeset)
{
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

CharsetPlan chooseCharset(const char* codeset, const char* ctypeLocale)
{
    // Tested first, so even a C locale is kept if its codeset is already UTF-8.
    if (isUtf8Codeset(codeset)) return CharsetPlan::KeepLocale;
    if (!ctypeLocale || std::strcmp(ctypeLocale, "C") == 0 || std::strcmp(ctypeLocale, "POSIX") == 0)
        return CharsetPlan::TryCUtf8;
    return CharsetPlan::LegacyCharset;
}

bool acscHas(const char* acsc, char key)
{
    if (!acsc || key == 0) return false;
    // Steps by pairs, so in "aaqx" the x is a value and never matches; an odd last character is
    // ignored.
    for (size_t i = 0; acsc[i] && acsc[i + 1]; i += 2)
        if (acsc[i] == key) return true;
    return false;
}

GlyphDraw chooseGlyphDraw(const GlyphLook& glyph, bool pictureFits, const char* acsc)
{
    if (pictureFits) return GlyphDraw::Picture;
    if (acscHas(acsc, glyph.lineDrawing)) return GlyphDraw::LineDrawing;
    return GlyphDraw::Plain;
}
