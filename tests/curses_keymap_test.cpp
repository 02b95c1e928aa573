// Unit tests of the curses console's key map: key normalisation, the escape sequences' tails and the
// reading of characters under each character set.
#include <gtest/gtest.h>

#define NCURSES_NOMACROS 1
#include <curses.h>

#include <clocale>
#include <cstring>
#include <set>
#include <string>

#include "battlefield/keys.h"
#include "console/curses/keymap.h"
#include "console/keycodes.h"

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
