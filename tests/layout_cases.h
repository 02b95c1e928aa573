// The letter block on each keyboard layout, as the keyboards are: what each types at the places of
// Q W E / A D / Z X C, and where it puts the step letters it does not type there. One table for the
// terminal's, the Windows console's and the page's key paths.
#pragma once

#include <cstdint>
#include <utility>

#include "battlefield/battlefield.h"
#include "battlefield/keys.h"

// A step letter a layout types away from the eight places: the character, and that key's place as the
// page names it and by its scan code.
struct StrayLetter {
    char typed;
    const char* webCode;
    uint16_t scanCode;
};

struct LayoutRow {
    const char* name;
    const char* places;  // typed at Q W E A D Z X C's places, without Shift
    StrayLetter strays[6];
};

const LayoutRow layoutRows[] = {
    {"qwerty", "qweadzxc", {}},
    {"azerty", "azeqdwxc", {}},
    {"qwertz", "qweadyxc", {{'z', "KeyY", 0x15}}},
    {"dvorak",
     "',.ae;qj",
     {{'w', "Comma", 0x33},
      {'d', "KeyH", 0x23},
      {'z', "Slash", 0x35},
      {'x', "KeyB", 0x30},
      {'c', "KeyI", 0x17}}},
    {"colemak", "qwfaszxc", {{'e', "KeyK", 0x25}, {'d', "KeyG", 0x22}}},
};

// The places in the order of the table, by the page's key codes and by scan code.
const char* const placeCodes[8] = {"KeyQ", "KeyW", "KeyE", "KeyA", "KeyD", "KeyZ", "KeyX", "KeyC"};
const uint16_t placeScanCodes[8] = {0x10, 0x11, 0x12, 0x1E, 0x20, 0x2C, 0x2D, 0x2E};

// The step each place gives: up-left, up, up-right, left, right, down-left, down, down-right.
const std::pair<int, int> placeSteps[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                           {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

// The step the rules take on a key code: a lone soldier in the open stepped by its low byte, translated.
inline std::pair<int, int> stepGiven(int code)
{
    resetBattlefield();
    bf.soldiers.append(Soldier{Player, 10, 10});
    uint8_t key = static_cast<uint8_t>(code & 0xFF);
    translateKey(key);
    stepSoldier(key, 0);
    const std::pair<int, int> step{bf.soldiers[0].x - 10, bf.soldiers[0].y - 10};
    resetBattlefield();
    return step;
}
