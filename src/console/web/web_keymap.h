// Keys of the page: a browser's key event in the key table's numbering, as the terminal delivers them.
#pragma once

// What a key press in the page is for the game, from the event's physical key (`code`, such as
// "Numpad7" or "ArrowUp"), the text it types (`key`, such as "q", "Q" or "Home") and the modifiers held. The
// numeric keypad counts by its physical keys whatever NumLock says; arrows, Home, End, Page Up and Page Down
// are the keypad keys they stand for; the letter block (the keys in the places of q w e, a s d, z x c on a
// QWERTY keyboard) is those letters by place, whatever the layout types, unless Shift is held, and those
// letters typed from any other place step nothing (UnusedKey); any other typed ASCII character is its own
// code (digits as typed); Enter is a line feed, Tab 9,
// Esc 27. Any other key (function and editing keys, characters outside ASCII) is UnusedKey. A key held with
// Ctrl, Alt or Meta is the browser's (but a character typed with Ctrl and Alt together is AltGr's, and is the
// character), and a modifier or lock key alone, a dead key or a composition is no key at all: NoKey.
enum WebModifier : int { WebCtrl = 1, WebAlt = 2, WebMeta = 4, WebShift = 8 };
int webKeyCode(const char* code, const char* key, int modifiers);

// Whether the page keeps the browser from acting on a key the game took as `gameCode` (a result of
// webKeyCode other than NoKey): every key the game uses, so none of them scrolls the page, moves the
// focus or finds text. Keys the game has no use for keep their browser meaning (F5 reloads).
bool webKeyKeptFromPage(int gameCode);
