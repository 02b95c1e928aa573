// The session: the seed's choice and the recording kept as the game is played.
#include "app/session.h"

#include "battlefield/battlefield.h"
#include "battlefield/levels.h"
#include "system/clock.h"
#include "system/record_file.h"

Session session;

namespace {

// Frames between writes of the record file: a second of play.
constexpr uint32_t FramesPerSave = 100;
uint32_t framesSinceSave = 0;

void toRecordFile(void*, const char* text, size_t length) { appendRecordFile(text, length); }

}  // namespace

uint32_t gameSeed()
{
    const uint32_t seed = session.replaying   ? session.watched.seed
                          : session.seedGiven ? session.seed
                                              : tickCount();
    session.taken.seed = seed;
    // In the file at once: a game ended before its first second of play still names its field.
    if (session.recording) saveRecording();
    return seed;
}

bool startRecording(const char* path, const char* scoreFile, std::string& why)
{
    RecordFileFound found;
    if (!openRecordFile(path, scoreFile, found, why)) return false;
    // A recording is replaced, and an empty file; anything else is some other file, never written.
    if (!found.start.empty() && !beginsAsRecording(found.start.data(), found.start.size())) {
        closeRecordFile();
        why = "it holds something other than a recording";
        return false;
    }
    // A first text (seed 0 and no frames) goes to the temporary file alone, so that a file system
    // that takes nothing is said now.
    const std::string first = recordingText(session.taken);
    if (!probeRecordFile(first.data(), first.size(), why)) {
        closeRecordFile();
        return false;
    }
    // All the room the recording can take, kept from the start: its keys never move, so a signal
    // handler can write them out. Pages are only touched as the keys arrive.
    session.taken.keys.reserve(MostRecordedFrames);
    session.recording = true;
    catchEndingSignals(saveRecording);
    return true;
}

bool stopRecording(std::string& why)
{
    if (!session.recording) return true;
    closeRecordFile();
    if (session.saveError == 0) return true;
    const std::string error = recordFileErrorText(session.saveError);
    why = session.savedFrames < 0 ? "could not be saved: " + error
                                  : "stops at frame " + std::to_string(session.savedFrames) + ": " + error;
    return false;
}

void recordKey(uint8_t key)
{
    if (!session.recording || session.taken.keys.size() >= MostRecordedFrames) return;
    session.taken.keys.push_back(key);
    session.takenFrames = static_cast<sig_atomic_t>(session.taken.keys.size());
    if (++framesSinceSave >= FramesPerSave) {
        framesSinceSave = 0;
        saveRecording();
    }
}

void recordLevelWon()
{
    if (!session.recording) return;
    framesSinceSave = 0;
    saveRecording();
}

void recordEnd()
{
    if (!session.recording) return;
    session.taken.level = bf.level;
    session.taken.score = bf.score;
    session.taken.outcome = bf.level > LastLevel ? EndCompleted : EndLost;
    saveRecording();
}

void saveRecording()
{
    const sig_atomic_t frames = session.takenFrames;
    beginRecordFile();
    writeRecording(session.taken, static_cast<size_t>(frames), RecordingSink{toRecordFile, nullptr});
    const int error = endRecordFile();
    session.saveError = error;
    if (error == 0) session.savedFrames = frames;
}
