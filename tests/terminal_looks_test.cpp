// Unit tests of the curses console's looks: colour pairs, the looks without colours, the character set
// chosen and each glyph's fallback on every terminal.
#include <gtest/gtest.h>

// Must stand before curses.h is included: it keeps ncurses from defining its functions as macros,
// whose short names would otherwise rewrite ordinary C++ code and the headers that follow.
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <set>
#include <string>

#include "console/curses/terminal_looks.h"
#include "console/framebuffer.h"
#include "console/glyphs.h"

TEST(Colours, CursesConstantsAreChosenByName)
{
    // The table is indexed by the game's own colours, whose order is not that of curses: curses
    // numbers red 1 and blue 4, so passing a colour through unmapped would swap such pairs. Brown
    // has no constant in curses and takes the yellow one.
    EXPECT_EQ(cursesColour[Black], COLOR_BLACK);
    EXPECT_EQ(cursesColour[Blue], COLOR_BLUE);
    EXPECT_EQ(cursesColour[Green], COLOR_GREEN);
    EXPECT_EQ(cursesColour[Cyan], COLOR_CYAN);
    EXPECT_EQ(cursesColour[Red], COLOR_RED);
    EXPECT_EQ(cursesColour[Magenta], COLOR_MAGENTA);
    EXPECT_EQ(cursesColour[Brown], COLOR_YELLOW);
    EXPECT_EQ(cursesColour[White], COLOR_WHITE);
}

TEST(Colours, BoldCellsTakeBrightPairsOnlyWhereTheTerminalHasThem)
{
    // An ordinary pair is fg * 8 + bg, with 0 and 56 exchanged: curses keeps pair 0 for the
    // terminal's default colours, so White on Black (7 * 8 + 0 = 56) takes 0 and Black on Black
    // takes 56. Blue on White is 1 * 8 + 7 = 15. Bold with bright colours adds 64 without the
    // exchange: Brown on Black is 64 + 48 = 112. Bold without bright colours keeps the ordinary
    // pair, 48.
    const struct {
        int fg, bg;
        bool bold, bright;
        int pair;
    } cases[] = {
        {White, Black, false, true, 0},  {White, Black, true, false, 0},  {Black, Black, false, true, 56},
        {Black, Red, false, true, 4},    {Blue, White, false, true, 15},  {Brown, Black, false, true, 48},
        {Brown, Black, true, true, 112}, {Brown, Black, true, false, 48}, {Blue, Black, true, true, 72},
        {White, Black, true, true, 120}, {Black, Black, true, true, 64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellPair(c.fg, c.bg, c.bold, c.bright), c.pair)
            << c.fg << " on " << c.bg << " bold " << c.bold;
    // The gunner (brown bold) and the chaser (brown) differ in their pair where bright colours exist.
    EXPECT_NE(cellPair(Brown, Black, true, true), cellPair(Brown, Black, false, true));

    // 64 distinct numbers with 64 the lowest and 127 the highest fill that range exactly, so no
    // bright pair can overwrite an ordinary one, which lie in 0 to 63.
    std::set<int> pairs;
    for (int fg = 0; fg < 8; ++fg)
        for (int bg = 0; bg < 8; ++bg) pairs.insert(brightPairNumber(fg, bg));
    EXPECT_EQ(pairs.size(), 64u);
    EXPECT_EQ(*pairs.begin(), 64);
    EXPECT_EQ(*pairs.rbegin(), 127);
}

TEST(Colours, BrightPairsNeedSixteenColoursAndRoomForTheirPairs)
{
    // Arguments are the colours and then the pairs the terminal offers. The highest bright pair is
    // 127 and pairs count from 0, so 128 is the least that will do and 127 is one short.
    EXPECT_FALSE(terminalHasBrightColours(8, 64));
    EXPECT_FALSE(terminalHasBrightColours(16, 127));
    EXPECT_TRUE(terminalHasBrightColours(16, 128));
    EXPECT_TRUE(terminalHasBrightColours(256, 65536));
    EXPECT_FALSE(terminalHasBrightColours(0, 0));
}

TEST(MonoLooks, EachKindOfSoldierHasItsOwnLookWithoutColours)
{
    // Each row is a mask of the attributes a terminal offers. Leaving out reverse or underline in
    // turn shows that the four soldiers stay apart on three attributes, with the player in reverse
    // alone wherever that is offered.
    const struct {
        const char* name;
        uint8_t offered;
        bool playerReversed;
    } terminals[] = {
        {"vt100 or xterm-mono", MonoBold | MonoUnderline | MonoReverse, true},
        {"every attribute", MonoBold | MonoUnderline | MonoReverse | MonoDim, true},
        {"no reverse video", MonoBold | MonoUnderline | MonoDim, false},
        {"no underline", MonoBold | MonoReverse | MonoDim, true},
    };
    for (const auto& t : terminals) {
        const uint8_t player = monoAttributes(PlayerCell, false, t.offered);
        const uint8_t wanderer = monoAttributes(WandererCell, false, t.offered);
        const uint8_t chaser = monoAttributes(ChaserCell, false, t.offered);
        const uint8_t gunner = monoAttributes(GunnerCell, true, t.offered);
        EXPECT_EQ(player == MonoReverse, t.playerReversed) << t.name;
        // The set drops equal looks, so a size of four means that no two soldiers share one.
        const std::set<uint8_t> looks = {player, wanderer, chaser, gunner};
        EXPECT_EQ(looks.size(), 4u) << t.name;
        for (uint8_t look : looks) EXPECT_EQ(look & ~t.offered, 0) << t.name << ": an attribute not offered";
        // The rest of the field keeps its glyph and its bold: the goal line, mines, fire, scorch, the bomber.
        EXPECT_EQ(monoAttributes(PlainCell, true, t.offered), MonoBold) << t.name;
        EXPECT_EQ(monoAttributes(PlainCell, false, t.offered), 0) << t.name;
    }
    EXPECT_EQ(monoAttributes(PlayerCell, false, 0), 0);  // a terminal with no attributes at all
    EXPECT_EQ(monoAttributes(PlainCell, true, 0), 0);
}

TEST(Charset, PlainLocalesTryCUtf8AndChosenCharsetsAreKept)
{
    // ANSI_X3.4-1968 is the name glibc gives plain ASCII, as the C and POSIX locales report it.
    // UTF-8 must be known in both spellings, and a codeset of another kind is left in force, not
    // replaced by UTF-8.
    const struct {
        const char* codeset;
        const char* locale;
        CharsetPlan plan;
    } cases[] = {
        {"UTF-8", "C.UTF-8", CharsetPlan::KeepLocale},
        {"utf8", "en_GB.utf8", CharsetPlan::KeepLocale},
        {"ANSI_X3.4-1968", "C", CharsetPlan::TryCUtf8},
        {"ANSI_X3.4-1968", "POSIX", CharsetPlan::TryCUtf8},
        {nullptr, nullptr, CharsetPlan::TryCUtf8},
        {"ISO-8859-1", "de_DE.ISO-8859-1", CharsetPlan::LegacyCharset},
        {"KOI8-R", "ru_RU.KOI8-R", CharsetPlan::LegacyCharset},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseCharset(c.codeset, c.locale), c.plan) << (c.locale ? c.locale : "(none)");
}

TEST(GlyphFallback, EveryGlyphShowsSomethingDistinctOnEveryTerminal)
{
    // An acsc string is read in pairs: the key of a line-drawing character, then the character the
    // terminal draws it with. The console's string has the key '0', the solid block, and xterm's
    // does not.
    const char* xtermAcsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
    const char* linuxAcsc = "++,,--..00__``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
    const struct {
        const char* name;
        bool unicode;  // every picture fits; otherwise only the ASCII ones do
        const char* acsc;
    } terminals[] = {
        {"UTF-8", true, xtermAcsc},
        {"ASCII, xterm line drawing", false, xtermAcsc},
        {"ASCII, console line drawing", false, linuxAcsc},
        {"ASCII, no line drawing", false, nullptr},
    };
    for (const auto& t : terminals) {
        // Begun anew for each terminal, since glyphs need to differ only from those on the same
        // screen.
        std::set<std::string> shown;
        for (int i = 0; i < glyphSetSize; ++i) {
            const GlyphLook& g = glyphSet[i];
            const bool fits = t.unicode || g.picture < 0x80;
            // A text key for what would be drawn, so that forms can be compared in the set. The
            // picture's number is written in decimal: a space, U+0020, becomes "U+32".
            std::string form;
            switch (chooseGlyphDraw(g, fits, t.acsc)) {
            case GlyphDraw::Picture: form = "U+" + std::to_string(static_cast<unsigned>(g.picture)); break;
            case GlyphDraw::LineDrawing: form = std::string("line ") + g.lineDrawing; break;
            case GlyphDraw::Plain: form = std::string(1, g.ascii); break;
            }
            // The blank cell is checked on its own and kept out of the set, as the checks below
            // demand something visible.
            if (g.code == 0) {
                EXPECT_EQ(form, "U+32") << t.name;  // the blank cell is a space
                continue;
            }
            EXPECT_NE(form, " ") << t.name << ", glyph " << int(g.code);
            EXPECT_NE(form, "?") << t.name << ", glyph " << int(g.code);
            // 33 is '!', the first printable character after the space. This bites only on the
            // plain form, as the other two begin with a letter.
            EXPECT_GE(form[0], 33) << t.name << ", glyph " << int(g.code);
            EXPECT_TRUE(shown.insert(form).second)
                << t.name << ": glyph " << int(g.code) << " looks like another";
        }
    }
}

TEST(GlyphFallback, LineDrawingOnlyWhereTheTerminalDeclaresIt)
{
    const GlyphLook* mine = nullptr;
    const GlyphLook* block = nullptr;
    const GlyphLook* face = nullptr;
    for (int i = 0; i < glyphSetSize; ++i) {
        if (glyphSet[i].code == 4) mine = &glyphSet[i];
        if (glyphSet[i].code == 219) block = &glyphSet[i];
        if (glyphSet[i].code == 2) face = &glyphSet[i];
    }
    // Stops the test if a code is gone from the glyph set, before the null pointer would be
    // dereferenced below.
    ASSERT_TRUE(mine && block && face);
    const char* xtermAcsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
    // The order of preference: the picture if it fits, even where line drawing is declared, then
    // line drawing if the terminal's string has the glyph's key, then the ASCII character. The
    // block turns from plain to line drawing once "00" declares its key.
    EXPECT_EQ(chooseGlyphDraw(*mine, true, xtermAcsc), GlyphDraw::Picture);
    EXPECT_EQ(chooseGlyphDraw(*mine, false, xtermAcsc), GlyphDraw::LineDrawing);
    EXPECT_EQ(chooseGlyphDraw(*block, false, xtermAcsc), GlyphDraw::Plain);  // xterm has no solid block
    EXPECT_EQ(chooseGlyphDraw(*block, false, "00"), GlyphDraw::LineDrawing);
    EXPECT_EQ(chooseGlyphDraw(*face, false, xtermAcsc), GlyphDraw::Plain);
    EXPECT_EQ(chooseGlyphDraw(*mine, false, nullptr), GlyphDraw::Plain);

    // Only the first character of each pair counts as a key. A zero key must not match either,
    // though a zero ends the string.
    EXPECT_TRUE(acscHas("``aa", 'a'));
    EXPECT_FALSE(acscHas("a`", '`'));  // '`' is what 'a' is drawn with, not a key
    EXPECT_FALSE(acscHas("", 'a'));
    EXPECT_FALSE(acscHas("aa", 0));
}
