// Keys and soldier steps: the key byte's translation and the one-cell step of any soldier.
#pragma once

#include <cstddef>
#include <cstdint>

// Rewrites the key byte into the character to act on (arrow and keypad codes become digits).
void translateKey(uint8_t& key);
// Moves soldier `index` one cell by a step key, keeping it on the field and off other soldiers.
void stepSoldier(uint8_t key, size_t index);
