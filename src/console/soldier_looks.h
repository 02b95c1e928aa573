// How the soldiers are told apart: by colour alone (the drawing's own looks), or with the shapes look by
// a picture of each kind's own as well, for players who cannot tell the colours apart and terminals
// that have none. The drawing writes each cell's kind; a console draws a soldier's cell with the
// picture this table gives its kind, so the rules and what they draw stay as they are.
#pragma once

#include <cstdint>

#include "console/framebuffer.h"

enum class SoldierLook : uint8_t {
    Unchosen,  // colour, but shapes on a terminal without colours
    Colour,    // every soldier the same face, told apart by its colour (or its attributes)
    Shapes,    // each kind of soldier a picture of its own, in its colour
};

// main (--look, the settings file) and the page's entry point (the page's settings), before
// openConsole; each console reads it as it opens.
extern SoldierLook chosenLook;

// The glyph code of each kind's picture in the shapes look, at the kind's number; PlainCell's is 0 and
// never used. Each code is in the glyph set, with its stand-ins, and is drawn on no other cell.
extern const uint8_t shapeGlyphs[CellKindCount];

// Whether soldiers take their shapes: the look chosen, or, with none chosen, where there are no colours.
bool shapesShown(SoldierLook look, bool hasColours);
// The glyph a frame's cell is drawn with: with shapes, a soldier's cell takes its kind's picture; any
// other cell its own glyph.
inline uint8_t cellGlyph(const ScreenCell& c, bool shapes)
{
    return shapes && c.kind != PlainCell && c.kind < CellKindCount ? shapeGlyphs[c.kind] : c.glyph;
}

// The look of that name ("colour" or "shapes"); false for any other name.
bool findLook(const char* name, SoldierLook& look);
// The looks' names as "colour|shapes", for the help and the messages.
const char* lookNames();
