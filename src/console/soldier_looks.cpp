// The soldiers' shapes: one picture a kind, and the look the player chose.
#include "console/soldier_looks.h"

#include <cstring>

#include "console/joined_names.h"

SoldierLook chosenLook = SoldierLook::Unchosen;

// The player keeps the face every soldier wears in colour; wanderers a club, chasers (the ones to run
// from) a point, gunners a sight. None is a mine's diamond, fire's checker board, a fragment's or a
// body's face, and the stand-ins (@ W C G) are none of theirs either.
const uint8_t shapeGlyphs[CellKindCount] = {
    0,    // PlainCell: never drawn with a shape
    2,    // PlayerCell: the face
    5,    // WandererCell: a club
    30,   // ChaserCell: a triangle, pointed up
    232,  // GunnerCell: a circle crossed, the sight
};

bool shapesShown(SoldierLook look, bool hasColours)
{
    return look == SoldierLook::Shapes || (look == SoldierLook::Unchosen && !hasColours);
}

namespace {

const struct {
    const char* name;
    SoldierLook look;
} lookNamesTable[] = {{"colour", SoldierLook::Colour}, {"shapes", SoldierLook::Shapes}};

}  // namespace

bool findLook(const char* name, SoldierLook& look)
{
    for (const auto& l : lookNamesTable)
        if (std::strcmp(l.name, name) == 0) {
            look = l.look;
            return true;
        }
    return false;
}

const char* lookNames()
{
    static char names[32];
    return joinedNames(lookNamesTable, names);
}
