// The console operations: the only contact with the screen and the keyboard.
// The game links the curses console; the headless driver and the tests link a headless one.
#pragma once

// Opens the console. Returns false, having said why in one line on standard error, when there is
// no terminal to play on (standard input or output not a terminal, no terminal description).
bool openConsole();
void closeConsole();
void clearScreen();
void setNoDelay(bool on);
void setColour(int fg, int bg, bool bold);
void putText(int row, int column, const char* text);
void refreshScreen();
// A character code 0..127, a key code above 255 in the numbering the key table uses, or -1 when
// no key waits in no-delay mode. Keys play has no use for (function and editing keys, Alt
// combinations, characters outside ASCII) come back as -1 in no-delay mode; when waiting they end the
// wait as a code above 255 that no rule of the key table matches and that steps nothing. A resize
// never ends the wait.
int readKey();
// Copies the frame buffer to the screen and refreshes it.
void flushFrame();
// Says what the screen shows when it is not play (a replay, its speed, a pause) where the game's own 80 x 25
// never reach: the terminal's title, and the row under the screen where the terminal has one. nullptr:
// nothing more to say, the title is given back. Shown at once; never touches the game's own cells.
void showWatchLine(const char* text);
