// The key translation table and the step table with its edge rules and collision undo.
#include "battlefield/keys.h"

#include "battlefield/battlefield.h"
#include "console/keycodes.h"

namespace {

struct KeyRule {
    int code;  // matched by its low byte
    uint8_t becomes;
};

// The arrow and keypad keys, in the order they are applied.
const KeyRule keyRules[] = {
    {KeyDownArrow, '2'},   {KeyUpArrow, '8'},   {KeyLeftArrow, '4'},    {KeyRightArrow, '6'},  // arrows
    {KeyPadUpLeft, '7'},   {KeyPadUp, '8'},     {KeyPadUpRight, '9'},    // keypad upper row
    {KeyPadLeft, '4'},     {KeyPadCentre, '5'}, {KeyPadRight, '6'},      // middle row
    {KeyPadDownLeft, '1'}, {KeyPadDown, '2'},   {KeyPadDownRight, '3'},  // lower row
    {KeyPadZero, '0'},     {KeyPadPoint, '.'},  {KeyPadEnter, '\n'},     // 0, point, Enter
    {KeyPadPlus, '+'},     {KeyPadMinus, '-'},  {KeyPadStar, '*'},      {KeyPadSlash, '/'},  // operators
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
        if (key == keyByte(r.code)) {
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
