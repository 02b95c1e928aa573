// The key translation table and the step table with its edge rules and collision undo.
#include "battlefield/keys.h"

#include "battlefield/battlefield.h"

namespace {

struct KeyRule {
    uint8_t byte;  // low byte of the key code in keypad mode
    uint8_t becomes;
};

// Low bytes of the arrow and keypad key codes, in the order they are applied.
const KeyRule keyRules[] = {
    {2, '2'},    {3, '8'},    {4, '4'},     {5, '6'},     // arrows: down, up, left, right
    {0xC1, '7'}, {0xC2, '8'}, {0xC3, '9'},                // keypad upper row
    {0xC4, '4'}, {0xC5, '5'}, {0xC6, '6'},                // keypad middle row
    {0xC7, '1'}, {0xC8, '2'}, {0xC9, '3'},                // keypad lower row
    {0xFA, '0'}, {0xCE, '.'}, {0xCB, '\n'},               // keypad 0, point, Enter
    {0xD1, '+'}, {0xD0, '-'}, {0xCF, '*'},  {0xCA, '/'},  // keypad plus, minus, star, slash
};

struct StepRule {
    char digit, letter;
    int dx, dy;
};

const StepRule stepRules[] = {
    {'7', 'q', -1, -1}, {'8', 'w', 0, -1},  {'9', 'e', +1, -1}, {'4', 'a', -1, 0},
    {'6', 'd', +1, 0},  {'1', 'z', -1, +1}, {'2', 'x', 0, +1},  {'3', 'c', +1, +1},
};

}  // namespace

void translateKey(uint8_t& key)
{
    for (const KeyRule& r : keyRules) {
        if (key == r.byte) {
            key = r.becomes;
            return;
        }
    }
}

void stepSoldier(uint8_t key, size_t index)
{
    Soldier& s = bf.soldiers[index];
    const uint16_t oldX = s.x, oldY = s.y;
    for (const StepRule& r : stepRules) {
        if (key != static_cast<uint8_t>(r.digit) && key != static_cast<uint8_t>(r.letter)) continue;
        // Strict edges: a diagonal needs both of its conditions and never turns straight.
        if (r.dx < 0 && s.x == 0) break;
        if (r.dx > 0 && s.x == GoalColumn) break;
        if (r.dy < 0 && s.y == 0) break;
        if (r.dy > 0 && s.y == FieldHeight - 1) break;
        s.x = static_cast<uint16_t>(s.x + r.dx);
        s.y = static_cast<uint16_t>(s.y + r.dy);
        break;
    }
    // The undo walks the whole list, also when nothing moved.
    for (size_t j = 0; j < bf.soldiers.length(); ++j) {
        if (j == index) continue;
        const Soldier& other = bf.soldiers[j];
        if (other.x == s.x && other.y == s.y) {
            s.x = oldX;
            s.y = oldY;
        }
    }
}
