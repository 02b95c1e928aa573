// The file a game is recorded into. Before the game starts the target is checked and taken for this
// game alone, and nothing is written to it; each save then writes the whole recording to a temporary
// file beside it and renames that over it, so that the target always holds the last whole recording.
#pragma once

#include <cstddef>
#include <string>

// What stood at the target before the game: whether a file did, and its first bytes (up to 64).
struct RecordFileFound {
    bool exists = false;
    std::string start;
};

// Takes the file at path for this game's recording without writing to it: refused, with the reason
// in why and nothing left open, when it is not a regular file (a FIFO, a device, a directory), when it
// is the file named `other` (the score file), when another game records into it, or when no file can
// be made beside it. found tells what the file holds now, for the caller to judge.
bool openRecordFile(const char* path, const char* other, RecordFileFound& found, std::string& why);
// Writes text to the temporary file and removes it again, the target untouched: a file system that
// takes nothing (a full disk) is found out before the game. False, with the reason.
bool probeRecordFile(const char* text, size_t length, std::string& why);
// A save of the whole text: begin, the text in pieces, end. Each is async-signal-safe and does
// nothing while no file is open; the signals are held back and a file size limit fails a write
// instead of ending the game, from begin to end. end returns 0 once the text is the target's, or the
// system's error (the target then holds the last whole text, and no temporary file is left).
void beginRecordFile();
void appendRecordFile(const char* text, size_t length);
int endRecordFile();
// The words for an error endRecordFile returned.
std::string recordFileErrorText(int error);
// Gives the target up: the temporary file (if a save was cut off) and the lock removed. Async-signal-
// safe; done at exit too.
void closeRecordFile();
// From now on every signal that ends the game (every console event that ends it, on Windows) first
// calls save, whatever has happened before, then gives the target up. save must be async-signal-safe.
void catchEndingSignals(void (*save)());
