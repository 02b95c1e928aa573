// A recorded game: its seed, the key byte of every frame, how it ended; written and read as plain text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How a recorded game ended, as far as the recording knows it.
enum RecordedOutcome : int32_t { EndUnknown, EndLost, EndCompleted };

struct Recording {
    uint32_t seed = 0;          // the random generator's state before the first draw
    std::vector<uint8_t> keys;  // the key byte of every frame of play, in order, all levels together
    RecordedOutcome outcome = EndUnknown;
    int32_t level = 0;  // with a known outcome: the level and the score as the game left them
    int32_t score = 0;
};

// The most frames a recording may hold: over a day of play, and a bound on what reading one can cost.
constexpr uint64_t MostRecordedFrames = 10000000;

// Where the text of a recording goes, piece by piece: emit is called with pieces of at most 4 kB from a
// buffer on the stack, so writing a recording allocates nothing (it can be done from a signal handler
// with an emit that is safe there).
struct RecordingSink {
    void (*emit)(void* context, const char* text, size_t length);
    void* context;
};
// Writes the recording's text; only keys[0, frames) are written, frames at most keys.size().
void writeRecording(const Recording& r, size_t frames, RecordingSink sink);
// The recording's whole text.
std::string recordingText(const Recording& r);

// What is wrong with a text that is not a good recording: the line (from 1) and what is wrong there.
struct RecordingError {
    int line = 0;
    std::string what;
};
// Reads a recording strictly; false, with the first fault in `error`, when the text is not a whole,
// well-formed recording of this version, or holds more than mostFrames. `out` is then unspecified.
bool readRecording(const char* text, size_t length, Recording& out, RecordingError& error,
                   uint64_t mostFrames = MostRecordedFrames);
// Reads the recording in the file at path as readRecording does, whatever its length up to the longest
// text a recording can have. False, with one line in message ("PATH:LINE: what is wrong", or "PATH: why
// it cannot be read", the path escaped as messageText does), when the file is no good recording.
bool readRecordingFile(const char* path, Recording& out, std::string& message);
// The outcome as the driver names it: "lost", "completed", or "" for an unknown one.
const char* outcomeName(RecordedOutcome outcome);
// Whether a text's first line (of the first bytes of a file) is this format's: a file the game may
// record over.
bool beginsAsRecording(const char* text, size_t length);
// What a replay came to against the end its recording states, item by item ("score 5423 recorded,
// 5422 replayed", joined by ", "); empty when they agree or the recording states no end. outcome is
// the replay's: "lost", "completed", or "playing" for a game still in play.
std::string endMismatch(const Recording& r, const char* outcome, int32_t level, int32_t score,
                        uint64_t frames);
