// Keyboard layouts: the letter block q w e / a d / z x c by its places on the keyboard, whatever the
// layout types there. A terminal sees only the characters typed, so the player names the layout.
#pragma once

#include <cstddef>

// The characters a layout types, without Shift, at the places of the eight step letters of a QWERTY
// keyboard, in the order of BlockLetters.
struct KeyLayout {
    const char* name;    // as --layout and the settings file name it
    const char* places;  // eight characters, one a place
};

// The eight step letters in the order of the places: up-left, up, up-right, left, right, down-left,
// down, down-right. They are QWERTY's places string, and what the rules step on.
constexpr const char BlockLetters[] = "qweadzxc";
constexpr size_t BlockPlaces = sizeof BlockLetters - 1;

// Every layout the game knows, QWERTY (the game's own letters) first.
extern const KeyLayout keyLayouts[];
extern const size_t keyLayoutCount;

// The layout of that name, or nullptr.
const KeyLayout* findLayout(const char* name);
// The names of every layout, as "qwerty|azerty|...", for the help and the messages.
const char* layoutNames();

// A key the console read (a code in the key table's numbering), as the letter block's place makes it:
// the character the layout types at one of the eight places becomes the step letter of that place; a
// step letter the layout types anywhere else is UnusedKey, so that it steps nothing; any other code is
// unchanged.
int keyAtPlace(const KeyLayout& layout, int code);
// Whether a code is one of the eight step letters.
bool isBlockLetter(int code);
