// The console operations: the only contact with the screen and the keyboard, and the frame's wait.
// Each program links one back-end (src/console/<back-end>/): curses, headless, web or windows.
#pragma once

#include <cstdint>

// Opens the console. Returns false, having said why in one line on standard error, when there is
// no console to play on (no terminal, no terminal description, no console window).
bool openConsole();
// Gives the player's screen, cursor and input modes back as they were; a second call does nothing.
void closeConsole();
// Empties the text screen: every cell blank, white on black. Shown at the next refreshScreen.
void clearScreen();
// On: readKey returns at once. Off: readKey waits for a key.
void setNoDelay(bool on);
// The colour (0..7 each) and boldness of the text putText writes from now on.
void setColour(int fg, int bg, bool bold);
// Writes text on row from column, one cell a character, in the colour set last. What falls off the
// screen is left out and the rest drawn: a row off the screen draws nothing, characters left of column
// 0 or right of column 79 are passed over, the line never wraps. Shown at the next refreshScreen. After
// flushFrame (and before clearScreen) the text stands over the frame, until the next flushFrame.
void putText(int row, int column, const char* text);
// Shows the text screen as putText left it, or the frame with what putText wrote over it since; shown
// so again whole after a resize or a return from a stop.
void refreshScreen();
// A character code 0..127, a key code above 255 in the numbering the key table uses, or -1 when
// no key waits in no-delay mode. Keys play has no use for (function and editing keys, Alt
// combinations, characters outside ASCII) come back as -1 in no-delay mode; when waiting they end the
// wait as a code above 255 that no rule of the key table matches and that steps nothing. The Pause
// key is PauseKey where the console can tell it. A resize never ends the wait.
int readKey();
// True when the console reads the letter block by the keys' places on the keyboard, whatever its layout
// (the Windows console by scan code, the page by the key's code): no layout the player names applies to
// its keys. False when it sees only the characters typed (a terminal).
bool keysByPlace();
// Copies the frame buffer to the screen and shows it.
void flushFrame();
// Says what the screen shows when it is not play (a replay, its speed, a pause) where the game's own 80 x 25
// never reach: the terminal's title, and the row under the screen where the terminal has one. nullptr:
// nothing more to say, the title is given back. Shown at once; never touches the game's own cells.
void showWatchLine(const char* text);
// Gives the processor away until about the moment tickCount() reaches target, never much later; returns
// at once when target is reached or not ahead within a second. It never spins, and reads no key.
void waitUntil(uint32_t target);
// As waitUntil, but input that comes ends the wait at once. True when input came or was already there
// to be read (readKey may still find no key in it), false once target is reached, at once when it is
// not ahead within a second. It never spins, and reads no key.
bool waitForKeyUntil(uint32_t target);
