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
// A character code 0..255, a key code above 255 in the numbering the key table uses, or -1 when
// no key waits in no-delay mode. Keys the game has no use for come back as -1.
int readKey();
// Copies the frame buffer to the screen and refreshes it.
void flushFrame();
