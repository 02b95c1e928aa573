// Keys of the page: browser key names mapped onto the key table's numbering.
#include "console/web/web_keymap.h"

#include <cstring>

#include "console/keycodes.h"
#include "console/layouts.h"

namespace {

struct NamedKey {
    const char* name;
    int becomes;
};

// Physical keys, matched on the event's code: the keypad whatever NumLock says, and the cursor keys a
// keypad without NumLock sends in a terminal (Home for 7, Page Up for 9, End for 1, Page Down for 3).
const NamedKey physicalKeys[] = {
    {"Numpad0", KeyPadZero},       {"Numpad1", KeyPadDownLeft},     {"Numpad2", KeyPadDown},
    {"Numpad3", KeyPadDownRight},  {"Numpad4", KeyPadLeft},         {"Numpad5", KeyPadCentre},
    {"Numpad6", KeyPadRight},      {"Numpad7", KeyPadUpLeft},       {"Numpad8", KeyPadUp},
    {"Numpad9", KeyPadUpRight},    {"NumpadDecimal", KeyPadPoint},  {"NumpadEnter", KeyPadEnter},
    {"NumpadAdd", KeyPadPlus},     {"NumpadSubtract", KeyPadMinus}, {"NumpadMultiply", KeyPadStar},
    {"NumpadDivide", KeyPadSlash}, {"ArrowDown", KeyDownArrow},     {"ArrowUp", KeyUpArrow},
    {"ArrowLeft", KeyLeftArrow},   {"ArrowRight", KeyRightArrow},   {"Home", KeyPadUpLeft},
    {"PageUp", KeyPadUpRight},     {"End", KeyPadDownLeft},         {"PageDown", KeyPadDownRight},
};

// The letter block by its place on the keyboard, matched on the event's code: whatever the layout
// types there (a on AZERTY's Q, a Cyrillic letter), these keys step as the letters of a QWERTY keyboard.
const NamedKey letterBlock[] = {
    {"KeyQ", 'q'}, {"KeyW", 'w'}, {"KeyE", 'e'}, {"KeyA", 'a'}, {"KeyS", 's'},
    {"KeyD", 'd'}, {"KeyZ", 'z'}, {"KeyX", 'x'}, {"KeyC", 'c'},
};

// Named keys, matched on the event's key, that a terminal delivers as a character.
const NamedKey characterKeys[] = {
    {"Enter", '\n'},
    {"Tab", '\t'},
    {"Escape", EscKey},
};

// Named keys that type nothing and that a terminal never reports on their own.
const char* const silentKeys[] = {
    "Shift", "Control",  "Alt",     "AltGraph",   "Meta", "OS",      "Fn",      "FnLock",       "Hyper",
    "Super", "CapsLock", "NumLock", "ScrollLock", "Dead", "Process", "Compose", "Unidentified",
};

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool printable(const char* key) { return key[0] >= 0x20 && key[0] < 0x7F && key[1] == '\0'; }

}  // namespace

int webKeyCode(const char* code, const char* key, int modifiers)
{
    if (!code) code = "";
    if (!key) key = "";
    const int held = modifiers & (WebCtrl | WebAlt | WebMeta);
    const bool altGraph = held == (WebCtrl | WebAlt);
    if (held && !(altGraph && printable(key))) return NoKey;
    for (const char* silent : silentKeys)
        if (same(key, silent)) return NoKey;
    for (const NamedKey& k : physicalKeys)
        if (same(code, k.name)) return k.becomes;
    // With Shift (or AltGr) the letter block types its characters, which step nothing, as in a terminal.
    if (!(modifiers & WebShift) && !held)
        for (const NamedKey& k : letterBlock)
            if (same(code, k.name)) return k.becomes;
    for (const NamedKey& k : characterKeys)
        if (same(key, k.name)) return k.becomes;
    // One printable ASCII character: the character typed, as the keyboard layout and Shift make it; but
    // a step letter typed from outside the letter block (z on a QWERTZ keyboard's Y) steps nothing.
    if (printable(key)) {
        if (code[0] && isBlockLetter(key[0])) {
            bool inBlock = false;
            for (const NamedKey& k : letterBlock) inBlock = inBlock || same(code, k.name);
            if (!inBlock) return UnusedKey;
        }
        return key[0];
    }
    if (key[0] == '\0') return NoKey;
    return UnusedKey;
}

bool webKeyKeptFromPage(int gameCode) { return gameCode != NoKey && gameCode != UnusedKey; }
