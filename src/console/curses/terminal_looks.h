// How the game's colours and glyphs are shown on a given terminal: colour constants, bright pairs,
// the character set to draw with and each glyph's stand-in where its picture cannot be shown.
#pragma once

#include <cstdint>

#include "console/framebuffer.h"
#include "console/glyphs.h"

// The curses colour constant of each of the game's colour numbers, by name; defined once.
extern const short cursesColour[8];

// Pairs 64..127 hold the bright foregrounds (curses colour + 8) over the same backgrounds, laid out
// like pairs 0..63 are without their two exceptions. Only set up where the terminal has 16 colours.
constexpr int BrightPairBase = 64;
constexpr int BrightPairCount = 64;
int brightPairNumber(int fg, int bg);
bool terminalHasBrightColours(int colours, int pairs);
// The pair a cell of fg on bg is drawn in: bold cells take the bright pair where there is one.
int cellPair(int fg, int bg, bool bold, bool brightColours);

// Attributes a terminal may offer for telling cells apart where it has no colours.
enum MonoAttribute : uint8_t { MonoBold = 1, MonoUnderline = 2, MonoReverse = 4, MonoDim = 8 };
// On a terminal without colours, the attributes, of those offered, that a cell of the kind the drawing
// wrote, bold or not, is drawn with. Bold cells stay bold. The soldiers' face, told apart by its colour
// elsewhere, is told apart by attributes here: the player's in reverse video, or bold and underlined
// where there is none; the chasers' underlined, or dim; the gunners' (bold) bold; the wanderers' plain.
// Every other cell looks as its glyph and bold make it.
uint8_t monoAttributes(CellKind kind, bool bold, uint8_t offered);

// How the locale found at start-up is used for characters.
enum class CharsetPlan : uint8_t {
    KeepLocale,     // its character set is UTF-8
    TryCUtf8,       // plain C or POSIX: take the C.UTF-8 character set if the system has it
    LegacyCharset,  // a chosen character set that is not UTF-8: draw what it can show
};
CharsetPlan chooseCharset(const char* codeset, const char* ctypeLocale);
bool isUtf8Codeset(const char* codeset);

// How one glyph is drawn: its picture, the closest line-drawing character, or its ASCII stand-in.
enum class GlyphDraw : uint8_t { Picture, LineDrawing, Plain };
// pictureFits: the character set can show the picture in one cell. acsc: the terminal's line-drawing
// pairs (its "acsc" capability), or null when it has none.
GlyphDraw chooseGlyphDraw(const GlyphLook& glyph, bool pictureFits, const char* acsc);
// Whether the terminal's acsc pairs map the line-drawing key (a key is an even position).
bool acscHas(const char* acsc, char key);
