// Keys and soldier steps: the key byte's translation and the one-cell step of any soldier.
#pragma once

#include <cstddef>
#include <cstdint>

// Rewrites the key byte into the character to act on (arrow and keypad codes become digits); any other
// byte, Esc and the no-key byte among them, stays as it is. Draws nothing.
void translateKey(uint8_t& key);
// Moves soldier `index` one cell by a step key, keeping it on the field and off other soldiers; any other
// key leaves it. Draws nothing.
void stepSoldier(uint8_t key, size_t index);
