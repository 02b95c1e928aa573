// The file a game is recorded into: written over whole as the game goes on, so that it holds a
// recording that can be read whatever way the game ends.
#pragma once

#include <cstddef>
#include <string>

// Creates the file at path, or empties it, and writes text as its first content. False, with the reason
// in why, when it cannot be written, a full disk included; nothing is open then.
bool openRecordFile(const char* path, const char* text, size_t length, std::string& why);
// A new text for the whole file: begin, the text in pieces, end (which cuts off what was there beyond
// it). Each is async-signal-safe and does nothing while no file is open; a failed write is not reported.
void beginRecordFile();
void appendRecordFile(const char* text, size_t length);
void endRecordFile();
// From now on the signals that end the game (Ctrl-C, Ctrl-\, a hang-up, a termination) first call
// save, then go on to whatever handled them before. save must be async-signal-safe.
void catchEndingSignals(void (*save)());
