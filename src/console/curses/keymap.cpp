// Key normalisation: curses codes and extra escape sequences mapped onto the key table's numbering.
#define NCURSES_NOMACROS 1
#include "console/curses/keymap.h"

#include <curses.h>

#include <cstring>

const ExtraSequence extraSequences[] = {
    // The keypad in application mode: digits, Enter and the operator keys.
    {"\033Op", KeyPadZero},
    {"\033Oq", KeyPadDownLeft},
    {"\033Or", KeyPadDown},
    {"\033Os", KeyPadDownRight},
    {"\033Ot", KeyPadLeft},
    {"\033Ou", KeyPadCentre},
    {"\033Ov", KeyPadRight},
    {"\033Ow", KeyPadUpLeft},
    {"\033Ox", KeyPadUp},
    {"\033Oy", KeyPadUpRight},
    {"\033OM", KeyPadEnter},
    {"\033Oj", KeyPadStar},
    {"\033Ok", KeyPadPlus},
    {"\033Om", KeyPadMinus},
    {"\033On", KeyPadPoint},
    {"\033Oo", KeyPadSlash},
    // The keypad centre without NumLock.
    {"\033OE", KeyPadCentre},
    {"\033[E", KeyPadCentre},
    {"\033[G", KeyPadCentre},
    // Home and End as the different terminal families send them, and the page keys.
    {"\033[1~", KeyPadUpLeft},
    {"\033[7~", KeyPadUpLeft},
    {"\033[H", KeyPadUpLeft},
    {"\033OH", KeyPadUpLeft},
    {"\033[4~", KeyPadDownLeft},
    {"\033[8~", KeyPadDownLeft},
    {"\033[F", KeyPadDownLeft},
    {"\033OF", KeyPadDownLeft},
    {"\033[5~", KeyPadUpRight},
    {"\033[6~", KeyPadDownRight},
    // The arrows in both cursor-key modes, whichever one the description declares.
    {"\033[A", KeyUpArrow},
    {"\033[B", KeyDownArrow},
    {"\033[C", KeyRightArrow},
    {"\033[D", KeyLeftArrow},
    {"\033OA", KeyUpArrow},
    {"\033OB", KeyDownArrow},
    {"\033OC", KeyRightArrow},
    {"\033OD", KeyLeftArrow},
};
const int extraSequenceCount = static_cast<int>(sizeof extraSequences / sizeof extraSequences[0]);

namespace {

struct CursesKey {
    int code;
    int becomes;
};

// The curses key codes that stand for a key of the table. A keypad without NumLock sends Home,
// Page Up, End, Page Down and Begin for 7, 9, 1, 3 and 5.
const CursesKey cursesKeys[] = {
    {KEY_DOWN, KeyDownArrow},   {KEY_UP, KeyUpArrow},         {KEY_LEFT, KeyLeftArrow},
    {KEY_RIGHT, KeyRightArrow}, {KEY_A1, KeyPadUpLeft},       {KEY_A3, KeyPadUpRight},
    {KEY_B2, KeyPadCentre},     {KEY_C1, KeyPadDownLeft},     {KEY_C3, KeyPadDownRight},
    {KEY_ENTER, KeyPadEnter},   {KEY_HOME, KeyPadUpLeft},     {KEY_PPAGE, KeyPadUpRight},
    {KEY_END, KeyPadDownLeft},  {KEY_NPAGE, KeyPadDownRight}, {KEY_BEG, KeyPadCentre},
};

}  // namespace

int normaliseKey(int code)
{
    if (code >= 0 && code < 0x80) return code;
    if (code >= 0x80 && code <= 0xFF) return UnusedKey;
    if (code == ERR || code == KEY_RESIZE || code == KEY_MOUSE) return NoKey;
    if (code >= ExtraKeyBase && code < ExtraKeyBase + extraSequenceCount)
        return extraSequences[code - ExtraKeyBase].becomes;
    for (const CursesKey& k : cursesKeys)
        if (k.code == code) return k.becomes;
    return UnusedKey;
}

CharacterEnd feedCharacter(std::mbstate_t& state, int code, bool first)
{
    if (code < 0 || code > 0xFF) {
        state = std::mbstate_t{};
        return CharacterEnd::Before;
    }
    const char byte = static_cast<char>(code);
    wchar_t wc = 0;
    const size_t taken = std::mbrtowc(&wc, &byte, 1, &state);
    if (taken == static_cast<size_t>(-2)) return CharacterEnd::NeedsMore;
    state = std::mbstate_t{};
    if (taken == static_cast<size_t>(-1) && !first) return CharacterEnd::Before;
    return CharacterEnd::Whole;
}

EscapeTail feedEscapeTail(EscapeTail state, int code)
{
    if (state == EscapeTail::Done || code < 0 || code > 255) return EscapeTail::Done;
    if (state == EscapeTail::Start) {
        if (code == '[' || code == 'O') return EscapeTail::Parameters;
        if (code == EscKey) return EscapeTail::Start;  // Alt with Esc: what follows is part of it
        return EscapeTail::Done;                       // Alt with a key
    }
    // Parameter and intermediate bytes go on; a final byte, or anything out of place, ends it.
    if (code >= 0x20 && code <= 0x3F) return EscapeTail::Parameters;
    return EscapeTail::Done;
}

MouseReportRest mouseReportRest(const char* start)
{
    const size_t length = start ? std::strlen(start) : 0;
    if (length < 3 || start[length - 3] != EscKey || start[length - 2] != '[') return MouseReportRest::None;
    if (start[length - 1] == 'M') return MouseReportRest::ThreeBytes;
    if (start[length - 1] == '<') return MouseReportRest::ToFinalByte;
    return MouseReportRest::None;
}

int escapeSequenceKey(const int* tail, size_t length, MouseReportRest& rest)
{
    rest = MouseReportRest::None;
    if (length == 2 && tail[0] == '[' && tail[1] == 'M') {
        rest = MouseReportRest::ThreeBytes;
        return NoKey;
    }
    if (length == 2 && tail[0] == '[' && (tail[1] == 'I' || tail[1] == 'O')) return NoKey;
    if (length >= 3 && tail[0] == '[' && tail[1] == '<' &&
        (tail[length - 1] == 'M' || tail[length - 1] == 'm'))
        return NoKey;
    return UnusedKey;
}
