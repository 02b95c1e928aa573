// How this run of the game plays: with a seed chosen, recorded, or as a replay of a recording.
#pragma once

#include <csignal>
#include <cstdint>

#include "app/recording.h"
#include "console/layouts.h"

struct Session {
    bool seedGiven = false;  // main (--seed): the game's seed is `seed`, not the clock's reading
    uint32_t seed = 0;
    bool recording = false;  // main, the page: every frame's key is kept in `taken`
    Recording taken;         // gameSeed (the seed), recordKey (the keys), recordEnd (the end)
    // recordKey: the frames of `taken` that a signal handler may write (the keys are never moved then)
    volatile sig_atomic_t takenFrames = 0;
    bool replaying = false;  // main, the page: the game is the recording `watched`, played back
    Recording watched;       // main, the page
    // main (--layout, the settings file): the layout the letter block is read on where the console sees
    // only characters; the rules, and so the recording, get the step letters of its places
    const KeyLayout* layout = keyLayouts;
};

extern Session session;

// The seed of this game: the replay's, the one given, or the clock's reading; recorded when recording.
uint32_t gameSeed();
// Starts recording into the file at path (made or emptied now). False, with the reason, when it cannot
// be written.
bool startRecording(const char* path, std::string& why);
// From now on the signals that end the game write the whole recording first; call once the console is
// open, whose own handlers they then go on to.
void keepRecordingOnSignals();
// Appends a frame's key to the recording; now and then (about once a second of play) the file is
// written over with all of it.
void recordKey(uint8_t key);
// A level has been won: the file is written now, so that a game ended on the screen after it (however
// long it waited there) keeps the whole level.
void recordLevelWon();
// The game has ended as the state says (lost, or completed with the level past the last): noted in the
// recording and the file written.
void recordEnd();
// Writes the whole recording to its file. Async-signal-safe.
void saveRecording();
