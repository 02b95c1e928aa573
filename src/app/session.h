// How this run of the game plays: with a seed chosen, recorded, or as a replay of a recording.
#pragma once

#include <csignal>
#include <cstdint>

#include "app/recording.h"

struct Session {
    bool seedGiven = false;  // main (--seed): the game's seed is `seed`, not the clock's reading
    uint32_t seed = 0;
    bool recording = false;  // main, the page: every frame's key is kept in `taken`
    Recording taken;         // gameSeed (the seed), recordKey (the keys), recordEnd (the end)
    // recordKey: the frames of `taken` that a signal handler may write (the keys are never moved then)
    volatile sig_atomic_t takenFrames = 0;
    // saveRecording: the frames of the last save that went through (-1 before one), and the system's
    // error of the last save, 0 when it went through
    volatile sig_atomic_t savedFrames = -1;
    volatile sig_atomic_t saveError = 0;
    bool replaying = false;  // main, the page: the game is the recording `watched`, played back
    Recording watched;       // main, the page
};

extern Session session;

// The seed of this game: the replay's, the one given, or the clock's reading; recorded when recording.
uint32_t gameSeed();
// Takes the file at path for the recording, once the console is open: refused, with the reason and the
// file untouched, when it is no regular file, is the file named `scoreFile`, holds something other
// than a recording, is another game's, or cannot be written. The file is written first once the game
// has begun (gameSeed); from now on the signals that end the game write the whole recording first.
bool startRecording(const char* path, const char* scoreFile, std::string& why);
// The recording is over: its file given up. False, with what was kept and why in `why` ("stops at
// frame N: No space left on device", or "could not be saved: ..."), when the last save did not go
// through.
bool stopRecording(std::string& why);
// Appends a frame's key to the recording; now and then (about once a second of play) the file is
// written over with all of it.
void recordKey(uint8_t key);
// A level has been won: the file is written now, so that a game ended on the screen after it (however
// long it waited there) keeps the whole level.
void recordLevelWon();
// The game has ended as the state says (lost, or completed with the level past the last): noted in the
// recording and the file written.
void recordEnd();
// Writes the whole recording to its file, or keeps the last whole one when it cannot. Async-signal-
// safe.
void saveRecording();
