// A submitted game, read strictly and replayed with the rules: what it came to, or why it is refused.
#pragma once

#include <cstdint>
#include <string>

#include "app/recording.h"

// The most frames a game sent to the hall may hold: an hour of play at 100 frames a second. A longer
// one is refused before it is replayed.
constexpr uint64_t MostHallFrames = 360000;

// A game as the server replayed it: its end is the rules', never the sender's.
struct VerifiedGame {
    std::string text;  // the recording in the game's own writing, the same for every way of writing it
    uint32_t seed = 0;
    std::string outcome;  // "lost" or "completed"
    int32_t level = 0;
    int32_t score = 0;
    uint64_t frames = 0;
};

// Reads and replays a recording on the calling thread's battlefield. True with the game filled in when
// it is whole, ended and plays back to its recorded end; false with one line saying why otherwise.
bool verifyRecording(const std::string& text, VerifiedGame& game, std::string& why);
