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

bool startRecording(const char* path, std::string& why)
{
    // Its first text (seed 0 and no frames, written again once the seed is chosen) is written at once,
    // so that a file that takes nothing is said now.
    const std::string first = recordingText(session.taken);
    if (!openRecordFile(path, first.data(), first.size(), why)) return false;
    // All the room the recording can take, kept from the start: its keys never move, so a signal
    // handler can write them out. Pages are only touched as the keys arrive.
    session.taken.keys.reserve(MostRecordedFrames);
    session.recording = true;
    return true;
}

void keepRecordingOnSignals()
{
    if (session.recording) catchEndingSignals(saveRecording);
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
    beginRecordFile();
    writeRecording(session.taken, static_cast<size_t>(session.takenFrames),
                   RecordingSink{toRecordFile, nullptr});
    endRecordFile();
}
