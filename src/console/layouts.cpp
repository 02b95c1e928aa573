// The table of keyboard layouts and the letter block read by place on them.
#include "console/layouts.h"

#include <cstring>

#include "console/joined_names.h"
#include "console/keycodes.h"

const KeyLayout keyLayouts[] = {
    {"qwerty", BlockLetters}, {"azerty", "azeqdwxc"},  // France, Belgium: a and q, z and w change places
    {"qwertz", "qweadyxc"},  // Germany, Austria, Switzerland, central Europe: y and z change places
    {"dvorak", "',.ae;qj"},   {"colemak", "qwfaszxc"},
};
const size_t keyLayoutCount = sizeof keyLayouts / sizeof keyLayouts[0];

const KeyLayout* findLayout(const char* name)
{
    for (const KeyLayout& l : keyLayouts)
        if (std::strcmp(l.name, name) == 0) return &l;
    return nullptr;
}

const char* layoutNames()
{
    static char names[64];
    return joinedNames(keyLayouts, names);
}

bool isBlockLetter(int code) { return code > 0 && code < 0x80 && std::strchr(BlockLetters, code); }

int keyAtPlace(const KeyLayout& layout, int code)
{
    if (code <= 0 || code >= 0x80) return code;
    if (const char* at = std::strchr(layout.places, code)) return BlockLetters[at - layout.places];
    return isBlockLetter(code) ? UnusedKey : code;
}
