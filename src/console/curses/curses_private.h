// Inside the curses console: its state in one record and what its files (opening, drawing, keys and
// hang-up, the size notice, the title, the alert, the wait) call in one another. Included by those
// files only.
#pragma once

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1  // the wide-character curses calls
#endif
#include <curses.h>

#include <cstdint>

#include "console/curses/keymap.h"
#include "console/framebuffer.h"
#include "console/screen.h"
#include "console/text_grid.h"
#include "system/posix/terminal_guard.h"

namespace curses_console {

constexpr int MaxGlyphs = 32;
constexpr int LooksPerGlyph = ColourCount * ColourCount * 2;  // fg, bg, bold
constexpr int MonoLooksPerGlyph = CellKindCount * 2;          // kind, bold: without colours
constexpr int EscapeDelayMs = 25;        // how long a lone Esc waits to be told from a sequence
constexpr int EscapeRestMs = 25;         // how long the rest of a started sequence may take
constexpr int PendingInputBytes = 4096;  // input read from the terminal and not yet handed to curses
constexpr int MaxPendingArrivals = 32;

// The console's state. Set up by openConsole; each member says who writes it afterwards.
struct CursesConsole {
    bool open;     // openConsole, closeConsole
    bool noDelay;  // setNoDelay: the game's no-delay mode; curses itself never blocks, waiting is done here
    bool utf8;     // openConsole: the character set is UTF-8
    bool brightColours;  // openConsole: bold cells take the bright pairs
    bool mono;           // openConsole: no colours, so cells are told apart by attributes and their kind
    bool showingText;    // clearScreen (true), flushFrame (false): a text screen or a frame of play is shown
    // redrawShown, drawSizeNotice, flushFrame (true), refreshNow (false): the next refresh sends every cell
    bool repaintNext;
    bool noticeDismissed;  // showSizeNotice (true), noteResize (false): play goes on on a screen too small
    // drawFrameCells (true), forgetShownFrame (false): the window holds shownFrame cell for cell
    bool windowHoldsFrame;
    MouseReportRest mouseRest;  // openConsole: what is left of a report once curses has read KEY_MOUSE
    int emptyReads;             // readOnce, checkHangUp: readable input that gave no key, in a row
    // openConsole: curses reads its keys from keyPipe[0], and the console hands it what the terminal
    // gave there one arrival of input at a time, so that bytes that came later never join an Esc that
    // came before them; -1 when curses reads the terminal itself.
    int keyPipe[2];
    unsigned char pending[PendingInputBytes];   // takeInput, feedArrival: read, not yet handed on
    size_t pendingLength;                       // takeInput, feedArrival
    InputArrival arrivals[MaxPendingArrivals];  // takeInput, feedArrival: where each pending one ends
    int arrivalCount;                           // takeInput, feedArrival
    bool inputHeld;             // feedArrival: an arrival ends inside a sequence, whose rest may still come
    int readsSinceHangUpCheck;  // checkHangUp
    // setColour, putText, clearScreen: the text screen, kept to show it again after a resize
    TextGrid text;
    ScreenCell shownFrame[ScreenCells];        // drawFrameCells: the frame last copied to the window
    uint8_t glyphIndex[256];                   // openConsole: a glyph code's place in the glyph set
    cchar_t looks[MaxGlyphs * LooksPerGlyph];  // openConsole: every look a cell can take, at lookIndex
    cchar_t monoLooks[MaxGlyphs * MonoLooksPerGlyph];  // openConsole, without colours: at monoLookIndex
};

extern CursesConsole con;

// Where the look of a glyph (by its place in the glyph set) in a colour pair, bold or not, is kept
// in con.looks.
inline int lookIndex(int glyphPlace, int fg, int bg, bool bold)
{
    return glyphPlace * LooksPerGlyph + ((fg & 7) * ColourCount + (bg & 7)) * 2 + (bold ? 1 : 0);
}

// Where the look of a glyph (by its place in the glyph set) in a cell of a kind, bold or not, is kept in
// con.monoLooks, for a terminal without colours.
inline int monoLookIndex(int glyphPlace, int kind, bool bold)
{
    return glyphPlace * MonoLooksPerGlyph + (kind < CellKindCount ? kind : PlainCell) * 2 + (bold ? 1 : 0);
}

// The look a frame's cell is drawn with.
inline const cchar_t& cellLook(const ScreenCell& c)
{
    const int place = con.glyphIndex[c.glyph];
    return con.mono ? con.monoLooks[monoLookIndex(place, c.kind, c.bold != 0)]
                    : con.looks[lookIndex(place, c.fg, c.bg, c.bold != 0)];
}

// The window no longer holds the last frame cell for cell, so the next frame is copied whole.
inline void forgetShownFrame() { con.windowHoldsFrame = false; }

// The curses attributes of a text colour.
attr_t colourAttr(int fg, int bg, bool bold);
// The curses attributes of the colour putText writes in now.
attr_t textColourAttr();
// Sends the window to the terminal; every cell when a full repaint is due.
void refreshNow();
// Shows again, whole, what the game last put on the screen.
void redrawShown();

// What one read without waiting gave.
struct KeyRead {
    int key;        // normalised, NoKey for none
    bool gotInput;  // curses gave something, key or not
    bool resized;
};
// One read without waiting; ends the game if the terminal has hung up.
KeyRead readOnce();
// Blocks until input waits, a signal comes (a resize, a return from a stop) or the terminal hangs up;
// while an arrival is held for the rest of its sequence, no longer than that may take.
void waitForInput();
// Throws away every key not yet read: in curses, on its way to curses and on the terminal.
void dropKeys();

// True while the terminal is smaller than the screen.
bool tooSmall();
// While the terminal is too small: the notice, until it is large enough again or a key says to play
// on anyway; then what the game showed, whole.
void showSizeNotice();
// After a resize: the notice if the terminal became too small (and the player has not played on
// past it), else what the game showed, whole.
void noteResize();

}  // namespace curses_console
