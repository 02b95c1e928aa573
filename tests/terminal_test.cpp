// Unit tests of the terminal console's curses-free parts: key normalisation, looks, the guard's strings
// and its keyboard watch.
#include <gtest/gtest.h>

#define NCURSES_NOMACROS 1
#include <curses.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "battlefield/keys.h"
#include "console/curses/keymap.h"
#include "console/curses/message_text.h"
#include "console/curses/terminal_looks.h"
#include "console/framebuffer.h"
#include "console/glyphs.h"
#include "console/keycodes.h"
#include "console/layouts.h"
#include "layout_cases.h"
#include "system/posix/terminal_guard.h"

namespace {

// What the soldier is handed for a code readKey returns: its low byte through the key table.
int characterFor(int code)
{
    uint8_t key = code == NoKey ? NoKeyByte : keyByte(code);
    translateKey(key);
    return key;
}

int extraSequenceIndex(const char* bytes)
{
    for (int i = 0; i < extraSequenceCount; ++i)
        if (std::strcmp(extraSequences[i].bytes, bytes) == 0) return i;
    return -1;
}

}  // namespace

TEST(KeyNormalisation, CursesKeysReachTheSoldierAsTheTableCharacters)
{
    const struct {
        int code;
        char becomes;
    } cases[] = {
        {KEY_UP, '8'},   {KEY_DOWN, '2'},  {KEY_LEFT, '4'}, {KEY_RIGHT, '6'}, {KEY_A1, '7'},
        {KEY_A3, '9'},   {KEY_B2, '5'},    {KEY_C1, '1'},   {KEY_C3, '3'},    {KEY_ENTER, '\n'},
        {KEY_HOME, '7'}, {KEY_PPAGE, '9'}, {KEY_END, '1'},  {KEY_NPAGE, '3'}, {KEY_BEG, '5'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(characterFor(normaliseKey(c.code)), c.becomes) << std::hex << c.code;
}

TEST(KeyNormalisation, ExtraSequencesReachTheSoldierAsTheTableCharacters)
{
    const struct {
        const char* bytes;
        char becomes;
    } cases[] = {
        {"\033Op", '0'},  {"\033Oq", '1'}, {"\033Or", '2'},  {"\033Os", '3'},  {"\033Ot", '4'},
        {"\033Ou", '5'},  {"\033Ov", '6'}, {"\033Ow", '7'},  {"\033Ox", '8'},  {"\033Oy", '9'},
        {"\033OM", '\n'}, {"\033Oj", '*'}, {"\033Ok", '+'},  {"\033Om", '-'},  {"\033On", '.'},
        {"\033Oo", '/'},  {"\033OE", '5'}, {"\033[E", '5'},  {"\033[G", '5'},  {"\033[1~", '7'},
        {"\033[7~", '7'}, {"\033[H", '7'}, {"\033OH", '7'},  {"\033[4~", '1'}, {"\033[8~", '1'},
        {"\033[F", '1'},  {"\033OF", '1'}, {"\033[5~", '9'}, {"\033[6~", '3'}, {"\033[A", '8'},
        {"\033[B", '2'},  {"\033[C", '6'}, {"\033[D", '4'},  {"\033OA", '8'},  {"\033OB", '2'},
        {"\033OC", '6'},  {"\033OD", '4'},
    };
    for (const auto& c : cases) {
        const int index = extraSequenceIndex(c.bytes);
        ASSERT_GE(index, 0) << "not taught to curses: " << c.bytes + 1;
        EXPECT_EQ(characterFor(normaliseKey(ExtraKeyBase + index)), c.becomes) << c.bytes + 1;
    }
    // Every sequence taught is one of these, once.
    EXPECT_EQ(extraSequenceCount, static_cast<int>(sizeof cases / sizeof cases[0]));
    std::set<std::string> distinct;
    for (int i = 0; i < extraSequenceCount; ++i) distinct.insert(extraSequences[i].bytes);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(extraSequenceCount));
}

TEST(KeyNormalisation, AsciiPassesUnchangedAndOtherBytesAreKeysWithoutUse)
{
    for (int b = 0; b < 0x80; ++b) EXPECT_EQ(normaliseKey(b), b);
    // The first byte of a character outside ASCII (0xC3 of é, 0xC4 of ą) never meets the key table.
    for (int b = 0x80; b <= 0xFF; ++b) {
        EXPECT_EQ(normaliseKey(b), UnusedKey) << b;
        EXPECT_EQ(characterFor(normaliseKey(b)), NoKeyByte) << b;
    }
    EXPECT_EQ(characterFor(normaliseKey(2)), '2');  // Ctrl-B steps like the down arrow
    EXPECT_EQ(characterFor(normaliseKey(5)), '6');  // Ctrl-E like the right arrow
}

TEST(KeyNormalisation, KeysWithoutUseEndAWaitAndStepNothing)
{
    // A key pressed: it ends a text screen. Nothing pressed (a resize, a mouse report): it does not.
    const struct {
        int code;
        int becomes;
    } cases[] = {
        {ERR, NoKey},
        {KEY_RESIZE, NoKey},
        {KEY_MOUSE, NoKey},
        {KEY_F(1), UnusedKey},
        {KEY_F(5), UnusedKey},
        {KEY_F(12), UnusedKey},
        {KEY_DC, UnusedKey},
        {KEY_IC, UnusedKey},
        {KEY_BACKSPACE, UnusedKey},
        {KEY_BTAB, UnusedKey},
        {KEY_MAX + 1, UnusedKey},
        {KEY_MAX + 200, UnusedKey},
        {ExtraKeyBase - 1, UnusedKey},
        {ExtraKeyBase + extraSequenceCount, UnusedKey},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normaliseKey(c.code), c.becomes) << std::hex << c.code;
        EXPECT_EQ(characterFor(normaliseKey(c.code)), NoKeyByte) << std::hex << c.code;
    }
}

TEST(EscapeTail, ReadsAnAltCombinationOrAControlSequenceToItsEnd)
{
    // The codes after the Esc, and how many of them the sequence takes.
    const struct {
        std::basic_string<int> codes;
        size_t length;
    } cases[] = {
        {{'d'}, 1},                                // Alt-d
        {{'x', 'd'}, 1},                           // Alt-x, then a key of its own
        {{'[', '1', ';', '5', 'A', 'd'}, 5},       // Ctrl-Up
        {{'[', '1', '5', ';', '3', '~', 'x'}, 6},  // Alt-F5
        {{'O', '2', 'P', 'd'}, 3},                 // Shift-F1, older style
        {{'O', 'P', 'd'}, 2},                      // F1 where it is not declared
        {{EscKey, '[', 'A', 'd'}, 3},              // Alt-Up as Esc and an arrow
        {{'[', KEY_UP, 'd'}, 2},                   // curses found a key in what was left
        {{'[', '2', 0x01, 'd'}, 3},                // a control byte ends a broken sequence
        {{'[', '<', '0', ';', '1', '2', 'M'}, 7},  // a mouse report
    };
    for (const auto& c : cases) {
        EscapeTail tail = EscapeTail::Start;
        size_t taken = 0;
        while (taken < c.codes.size() && tail != EscapeTail::Done)
            tail = feedEscapeTail(tail, c.codes[taken++]);
        EXPECT_EQ(tail, EscapeTail::Done);
        EXPECT_EQ(taken, c.length) << "case starting with " << c.codes[0];
    }
}

namespace {

// Feeds codes the way the console reads after a byte from 128 up; returns how many the character took
// and whether the code that ended it was left for the next read.
struct CharacterTaken {
    size_t taken;
    bool leftOver;
};
CharacterTaken takeCharacter(const std::basic_string<int>& codes)
{
    std::mbstate_t state{};
    for (size_t i = 0; i < codes.size(); ++i) {
        const CharacterEnd end = feedCharacter(state, codes[i], i == 0);
        if (end == CharacterEnd::Whole) return {i + 1, false};
        if (end == CharacterEnd::Before) return {i, true};
    }
    return {codes.size(), false};
}

// Runs body under the given character set, or skips where the system lacks it.
class InLocale {
  public:
    explicit InLocale(const char* name) : before_(std::setlocale(LC_CTYPE, nullptr))
    {
        ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~InLocale() { std::setlocale(LC_CTYPE, before_.c_str()); }
    bool ok() const { return ok_; }

  private:
    std::string before_;
    bool ok_ = false;
};

}  // namespace

TEST(CharacterReading, AUtf8CharacterIsTakenWholeAndNoKeyHidesInBrokenBytes)
{
    InLocale utf8("C.UTF-8");
    if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 here";
    const struct {
        const char* what;
        std::basic_string<int> codes;
        size_t taken;
        bool leftOver;
    } cases[] = {
        {"e acute, then a key", {0xC3, 0xA9, '6'}, 2, false},
        {"o umlaut", {0xC3, 0xB6}, 2, false},
        {"a ogonek", {0xC4, 0x85, 'd'}, 2, false},
        {"euro sign", {0xE2, 0x82, 0xAC, 'x'}, 3, false},
        {"a face, four bytes", {0xF0, 0x9F, 0x98, 0x80, 'x'}, 4, false},
        {"a first byte cut short by a digit", {0xC3, '6'}, 1, true},
        {"cut short by an arrow key", {0xE2, 0x82, KEY_UP}, 2, true},
        {"cut short by nothing more", {0xC3, ERR}, 1, true},
        {"a byte that begins nothing", {0xFF, '6'}, 1, false},
        {"Latin-1 e acute, then a digit", {0xE9, '6'}, 1, true},
        {"a stray continuation byte", {0xA9, 'd'}, 1, false},
        {"a first byte, then another", {0xC3, 0xC3, 0xA9}, 1, true},
    };
    for (const auto& c : cases) {
        const CharacterTaken got = takeCharacter(c.codes);
        EXPECT_EQ(got.taken, c.taken) << c.what;
        EXPECT_EQ(got.leftOver, c.leftOver) << c.what;
    }
}

TEST(CharacterReading, UnderAnAsciiLocaleEveryHighByteIsOneCharacter)
{
    InLocale plain("C");
    ASSERT_TRUE(plain.ok());
    for (int b = 0x80; b <= 0xFF; ++b) {
        const CharacterTaken got = takeCharacter({b, '6'});
        EXPECT_EQ(got.taken, 1u) << b;
        EXPECT_FALSE(got.leftOver) << b;
    }
}

TEST(EscapeTail, TerminalReportsAreNoKeyAndEverythingElseEndsAWait)
{
    const struct {
        std::basic_string<int> tail;
        int key;
        MouseReportRest rest = MouseReportRest::None;
    } cases[] = {
        {{'[', 'I'}, NoKey},                                     // focus in
        {{'[', 'O'}, NoKey},                                     // focus out
        {{'[', '<', '0', ';', '1', '2', ';', '5', 'M'}, NoKey},  // mouse press
        {{'[', '<', '0', ';', '1', '2', ';', '5', 'm'}, NoKey},  // mouse release
        {{'[', 'M'}, NoKey, MouseReportRest::ThreeBytes},  // the older mouse report: its three bytes follow
        {{'a'}, UnusedKey},                                // Alt-a
        {{0xC3}, UnusedKey},                               // Alt with a letter outside ASCII
        {{EscKey}, UnusedKey},                             // Alt-Esc
        {{'[', '1', ';', '5', 'A'}, UnusedKey},            // Ctrl-Up
        {{'[', '9', '9', '~'}, UnusedKey},                 // a sequence nobody knows
        {{'O', 'P'}, UnusedKey},                           // F1 where it is not declared
        {{'[', 'Z'}, UnusedKey},                           // Shift-Tab
        {{'[', '2', 'I'}, UnusedKey},                      // not a focus report
    };
    for (const auto& c : cases) {
        MouseReportRest rest = MouseReportRest::ToFinalByte;
        EXPECT_EQ(escapeSequenceKey(c.tail.data(), c.tail.size(), rest), c.key)
            << "starting with " << c.tail[0];
        EXPECT_EQ(rest, c.rest) << "starting with " << c.tail[0];
    }
}

TEST(EscapeTail, MouseReportsAreReadToTheirEndByTheirForm)
{
    EXPECT_EQ(mouseReportRest("\033[M"), MouseReportRest::ThreeBytes);   // screen, older xterm
    EXPECT_EQ(mouseReportRest("\033[<"), MouseReportRest::ToFinalByte);  // xterm-256color
    EXPECT_EQ(mouseReportRest(nullptr), MouseReportRest::None);          // vt100: no mouse
    EXPECT_EQ(mouseReportRest(""), MouseReportRest::None);
    EXPECT_EQ(mouseReportRest("\033[2~"), MouseReportRest::None);
}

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

TEST(Colours, CursesConstantsAreChosenByName)
{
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

    std::set<int> pairs;
    for (int fg = 0; fg < 8; ++fg)
        for (int bg = 0; bg < 8; ++bg) pairs.insert(brightPairNumber(fg, bg));
    EXPECT_EQ(pairs.size(), 64u);
    EXPECT_EQ(*pairs.begin(), 64);
    EXPECT_EQ(*pairs.rbegin(), 127);
}

TEST(Colours, BrightPairsNeedSixteenColoursAndRoomForTheirPairs)
{
    EXPECT_FALSE(terminalHasBrightColours(8, 64));
    EXPECT_FALSE(terminalHasBrightColours(16, 127));
    EXPECT_TRUE(terminalHasBrightColours(16, 128));
    EXPECT_TRUE(terminalHasBrightColours(256, 65536));
    EXPECT_FALSE(terminalHasBrightColours(0, 0));
}

TEST(MonoLooks, EachKindOfSoldierHasItsOwnLookWithoutColours)
{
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
        const uint8_t player = monoAttributes(2, Blue, false, t.offered);
        const uint8_t wanderer = monoAttributes(2, Green, false, t.offered);
        const uint8_t chaser = monoAttributes(2, Brown, false, t.offered);
        const uint8_t gunner = monoAttributes(2, Brown, true, t.offered);
        EXPECT_EQ(player == MonoReverse, t.playerReversed) << t.name;
        const std::set<uint8_t> looks = {player, wanderer, chaser, gunner};
        EXPECT_EQ(looks.size(), 4u) << t.name;
        for (uint8_t look : looks) EXPECT_EQ(look & ~t.offered, 0) << t.name << ": an attribute not offered";
        // The rest of the field keeps its glyph and its bold: the goal line, mines, fire, scorch, the bomber.
        EXPECT_EQ(monoAttributes(219, Blue, true, t.offered), MonoBold) << t.name;
        EXPECT_EQ(monoAttributes(4, White, false, t.offered), 0) << t.name;
        EXPECT_EQ(monoAttributes(176, Brown, true, t.offered), MonoBold) << t.name;
        EXPECT_EQ(monoAttributes(176, Brown, false, t.offered), 0) << t.name;
        EXPECT_EQ(monoAttributes(223, Blue, true, t.offered), MonoBold) << t.name;
    }
    EXPECT_EQ(monoAttributes(2, Blue, false, 0), 0);  // a terminal with no attributes at all
    EXPECT_EQ(monoAttributes(219, Blue, true, 0), 0);
}

TEST(Charset, PlainLocalesTryCUtf8AndChosenCharsetsAreKept)
{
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
        std::set<std::string> shown;
        for (int i = 0; i < glyphSetSize; ++i) {
            const GlyphLook& g = glyphSet[i];
            const bool fits = t.unicode || g.picture < 0x80;
            std::string form;
            switch (chooseGlyphDraw(g, fits, t.acsc)) {
            case GlyphDraw::Picture: form = "U+" + std::to_string(static_cast<unsigned>(g.picture)); break;
            case GlyphDraw::LineDrawing: form = std::string("line ") + g.lineDrawing; break;
            case GlyphDraw::Plain: form = std::string(1, g.ascii); break;
            }
            if (g.code == 0) {
                EXPECT_EQ(form, "U+32") << t.name;  // the blank cell is a space
                continue;
            }
            EXPECT_NE(form, " ") << t.name << ", glyph " << int(g.code);
            EXPECT_NE(form, "?") << t.name << ", glyph " << int(g.code);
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
    ASSERT_TRUE(mine && block && face);
    const char* xtermAcsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
    EXPECT_EQ(chooseGlyphDraw(*mine, true, xtermAcsc), GlyphDraw::Picture);
    EXPECT_EQ(chooseGlyphDraw(*mine, false, xtermAcsc), GlyphDraw::LineDrawing);
    EXPECT_EQ(chooseGlyphDraw(*block, false, xtermAcsc), GlyphDraw::Plain);  // xterm has no solid block
    EXPECT_EQ(chooseGlyphDraw(*block, false, "00"), GlyphDraw::LineDrawing);
    EXPECT_EQ(chooseGlyphDraw(*face, false, xtermAcsc), GlyphDraw::Plain);
    EXPECT_EQ(chooseGlyphDraw(*mine, false, nullptr), GlyphDraw::Plain);

    EXPECT_TRUE(acscHas("``aa", 'a'));
    EXPECT_FALSE(acscHas("a`", '`'));  // '`' is what 'a' is drawn with, not a key
    EXPECT_FALSE(acscHas("", 'a'));
    EXPECT_FALSE(acscHas("aa", 0));
}

TEST(TerminalGuard, CapabilitiesAreCopiedWithoutPaddingAndOnlyWhole)
{
    const struct {
        const char* capability;
        size_t room;
        const char* result;
    } cases[] = {
        {"\033[?1049l", 64, "\033[?1049l"},
        {"\033[H$<5>\033[2J", 64, "\033[H\033[2J"},
        {"$<2*/>x$<100>", 64, "x"},
        {"a$<b", 64, "a$<b"},  // no closing mark: not padding
        {"\033[?25h", 3, ""},  // does not fit: left out whole
        {nullptr, 64, ""},
        {reinterpret_cast<const char*>(-1), 64, ""},  // what curses returns for a non-string capability
    };
    for (const auto& c : cases) {
        char buf[64];
        const size_t length = appendCapability(buf, 0, c.room, c.capability);
        EXPECT_EQ(std::string(buf, length), c.result);
    }
    char buf[8];
    size_t length = appendCapability(buf, 0, sizeof buf, "abc");
    length = appendCapability(buf, length, sizeof buf, "defgh");
    length = appendCapability(buf, length, sizeof buf, "i");
    EXPECT_EQ(std::string(buf, length), "abcdefgh");
}

namespace {

// Input reaches readers, and the watch, key by key, as curses sets it up; a terminal that waits for a
// whole line signals nothing before it.
void keysOneAtATime(int fd)
{
    termios modes;
    tcgetattr(fd, &modes);
    cfmakeraw(&modes);
    tcsetattr(fd, TCSANOW, &modes);
}

// A pseudo-terminal whose slave end is standard input for the test's life; the watch is given up at
// its end, and standard input put back.
struct KeyboardOnPty : testing::Test {
    int master = -1, slave = -1, savedIn = -1;

    void SetUp() override
    {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        keysOneAtATime(slave);
        savedIn = dup(STDIN_FILENO);
        dup2(slave, STDIN_FILENO);
    }
    void TearDown() override
    {
        guardDisarm();
        dup2(savedIn, STDIN_FILENO);
        close(savedIn);
        close(slave);
        if (master >= 0) close(master);
    }
    void type(const char* bytes)
    {
        ASSERT_EQ(write(master, bytes, std::strlen(bytes)), ssize_t(std::strlen(bytes)));
    }
};

// Takes the notice, waiting up to two seconds for one to come.
bool noticeWithin2s()
{
    for (int i = 0; i < 200; ++i) {
        if (guardTakeKeyboardNotice()) return true;
        timespec pause{0, 10000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

volatile sig_atomic_t cursesResizes = 0;
void countResize(int) { cursesResizes = cursesResizes + 1; }

timespec monotonicIn(long ns)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_nsec += ns;
    t.tv_sec += t.tv_nsec / 1000000000;
    t.tv_nsec %= 1000000000;
    return t;
}

}  // namespace

TEST_F(KeyboardOnPty, EachArrivalOfInputLeavesOneNoticeAndNothingElseDoes)
{
    // Whatever signals the game was started with blocked, the watch's own gets through.
    sigset_t urgent;
    sigemptyset(&urgent);
    sigaddset(&urgent, guardKeyboardSignal());
    sigprocmask(SIG_BLOCK, &urgent, nullptr);
    ASSERT_TRUE(guardWatchKeyboard());
    EXPECT_FALSE(fcntl(STDIN_FILENO, F_GETFL) & O_ASYNC)
        << "the descriptor shared with the shell is left as it was";
    EXPECT_TRUE(guardTakeKeyboardNotice()) << "the first read of all looks";
    EXPECT_FALSE(guardTakeKeyboardNotice());
    timespec pause{0, 50000000};
    nanosleep(&pause, nullptr);
    EXPECT_FALSE(guardTakeKeyboardNotice()) << "a notice without input";

    type("6");
    EXPECT_TRUE(noticeWithin2s());
    EXPECT_FALSE(guardTakeKeyboardNotice()) << "one notice per arrival, taken once";
    guardNoteKeyboard();  // a read gave something: the next looks again
    EXPECT_TRUE(guardTakeKeyboardNotice());
    type("\033[A");
    EXPECT_TRUE(noticeWithin2s());
}

// A read takes every byte that waits, and tells where each arrival of input among them ended and
// when it came: a key written 30 ms after an Esc is an arrival of its own, told 30 ms later. (The
// terminal may tell the bytes of one write one by one; they then come within a moment.)
TEST_F(KeyboardOnPty, AReadTellsWhereEachArrivalOfInputEnded)
{
    ASSERT_TRUE(guardWatchKeyboard());
    guardTakeKeyboardNotice();
    unsigned char bytes[64];
    InputArrival arrivals[8];
    int count = -1;
    EXPECT_EQ(guardReadInput(bytes, sizeof bytes, arrivals, 8, count), 0) << "nothing waits";
    EXPECT_EQ(count, 0);
    type("555\033");
    ASSERT_TRUE(noticeWithin2s());
    timespec pause{0, 30000000};
    nanosleep(&pause, nullptr);
    type(" ");
    ASSERT_TRUE(noticeWithin2s());
    ASSERT_EQ(guardReadInput(bytes, sizeof bytes, arrivals, 8, count), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "555\033 ");
    ASSERT_GE(count, 2);
    EXPECT_EQ(arrivals[count - 1].end, 5u);
    EXPECT_EQ(arrivals[count - 2].end, 4u) << "the Esc's arrival ends before the Space";
    EXPECT_GE(arrivals[count - 1].ms - arrivals[count - 2].ms, 25) << "the Space came later";
    EXPECT_LT(arrivals[count - 2].ms - arrivals[0].ms, 25) << "one write came within a moment";
    // Room for less than waits: the rest, and its arrival, come with the next read.
    type("abcd");
    ASSERT_TRUE(noticeWithin2s());
    ASSERT_EQ(guardReadInput(bytes, 2, arrivals, 8, count), 2);
    ASSERT_GE(count, 1);
    EXPECT_EQ(arrivals[count - 1].end, 2u) << "cut where the read ended";
    ASSERT_EQ(guardReadInput(bytes, sizeof bytes, arrivals, 8, count), 2);
    ASSERT_GE(count, 1);
    EXPECT_EQ(arrivals[count - 1].end, 2u);
}

TEST_F(KeyboardOnPty, ResizesLeaveANoticeAndStillReachCursesHandler)
{
    struct sigaction curses {
    }, before{};
    curses.sa_handler = countResize;
    sigemptyset(&curses.sa_mask);
    sigaction(SIGWINCH, &curses, &before);
    cursesResizes = 0;
    ASSERT_TRUE(guardWatchKeyboard());
    guardTakeKeyboardNotice();
    raise(SIGWINCH);
    EXPECT_TRUE(guardTakeKeyboardNotice());
    EXPECT_EQ(cursesResizes, 1);
    guardDisarm();  // gives curses its handler back
    raise(SIGWINCH);
    EXPECT_EQ(cursesResizes, 2);
    EXPECT_TRUE(guardTakeKeyboardNotice() && guardTakeKeyboardNotice()) << "unwatched: always a notice";
    sigaction(SIGWINCH, &before, nullptr);
}

TEST(KeyboardWatch, WithoutATerminalEveryReadIsMade)
{
    const int savedIn = dup(STDIN_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    EXPECT_FALSE(guardWatchKeyboard());
    EXPECT_TRUE(guardTakeKeyboardNotice());
    EXPECT_TRUE(guardTakeKeyboardNotice());
    dup2(savedIn, STDIN_FILENO);
    close(savedIn);
    close(null);
}

TEST_F(KeyboardOnPty, SleepsKeepTheirMomentWhileTheTerminalIsThere)
{
    ASSERT_TRUE(guardWatchKeyboard());
    for (int i = 0; i < 40; ++i) {
        const timespec wake = monotonicIn(2000000);
        guardSleepUntil(wake);
        const timespec now = monotonicIn(0);
        EXPECT_TRUE(now.tv_sec > wake.tv_sec || (now.tv_sec == wake.tv_sec && now.tv_nsec >= wake.tv_nsec));
    }
}

namespace {

// In a child of its own, which alone holds the master end: closing it hangs the terminal up.
void sleepOnATerminalThatHangsUp()
{
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::exit(2);
    dup2(slave, STDIN_FILENO);
    if (!guardWatchKeyboard()) std::exit(3);
    close(master);
    for (int i = 0; i < 100; ++i) guardSleepUntil(monotonicIn(2000000));
    std::exit(0);
}

}  // namespace

TEST(KeyboardWatch, SleepsFindATerminalHungUpAndEndAsAHangUpDoes)
{
    EXPECT_EXIT(sleepOnATerminalThatHangsUp(), testing::KilledBySignal(SIGHUP), "");
}

namespace {

const KeyLayout& layoutNamed(const char* name)
{
    const KeyLayout* layout = findLayout(name);
    EXPECT_NE(layout, nullptr) << name;
    return layout ? *layout : keyLayouts[0];
}

}  // namespace

// The terminal sees the characters typed: read as the player's layout, each place steps as QWERTY's
// letter there, and a step letter typed anywhere else steps nothing.
TEST(KeyLayouts, EachPlaceStepsAsQwertysLetterThroughTheTerminal)
{
    ASSERT_EQ(keyLayoutCount, sizeof layoutRows / sizeof layoutRows[0]);
    for (const LayoutRow& row : layoutRows) {
        const KeyLayout& layout = layoutNamed(row.name);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(stepGiven(keyAtPlace(layout, normaliseKey(row.places[i]))), placeSteps[i])
                << row.name << " place " << i << " types " << row.places[i];
        for (const StrayLetter& stray : row.strays) {
            if (!stray.typed) break;
            EXPECT_EQ(stepGiven(keyAtPlace(layout, normaliseKey(stray.typed))), std::make_pair(0, 0))
                << row.name << " types " << stray.typed << " at " << stray.webCode;
        }
    }
}

// QWERTY is the game as it was: every code unchanged. On every layout the keys outside the letter
// block (digits, P, Esc, the arrow and keypad codes) are left as they are.
TEST(KeyLayouts, QwertyChangesNothingAndNoLayoutTouchesOtherKeys)
{
    for (int code = -1; code < 0x80; ++code) EXPECT_EQ(keyAtPlace(keyLayouts[0], code), code) << code;
    const int others[] = {'1', '7', '9', 'p', 'P', EscKey, '\n', NoKey, UnusedKey, KeyUpArrow, KeyPadUpLeft};
    for (const KeyLayout& layout : std::vector<KeyLayout>(keyLayouts, keyLayouts + keyLayoutCount))
        for (int code : others) EXPECT_EQ(keyAtPlace(layout, code), code) << layout.name << " " << code;
}
