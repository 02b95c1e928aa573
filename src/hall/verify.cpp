// The hall's replay: a recording's frames through the level sequence, as the game played them.
#include "hall/verify.h"

#include "app/recorded_end.h"
#include "battlefield/battlefield.h"
#include "battlefield/frame.h"
#include "battlefield/progress.h"

namespace {

// Plays the recording's keys from level 1 and score 0 until the game ends or its keys run out; the
// outcome reached, "playing" when the keys ran out first. frames: how many were played.
const char* replayGame(const Recording& r, uint64_t& frames)
{
    resetBattlefield();
    seedRandom(r.seed);
    beginGame(1, 0);
    frames = 0;
    for (;;) {
        startLevel();
        beginLevelPlay();
        FrameResult result = FrameGoOn;
        while (result == FrameGoOn && frames < r.keys.size()) result = stepFrame(r.keys[frames++]).result;
        if (result == FrameGoOn) return "playing";
        const LevelOutcome outcome = finishLevel(result);
        if (outcome == GameLost) return "lost";
        if (outcome == GameCompleted) return "completed";
    }
}

}  // namespace

bool verifyRecording(const std::string& text, VerifiedGame& game, std::string& why)
{
    Recording r;
    RecordingError error;
    if (!readRecording(text.data(), text.size(), r, error, MostHallFrames)) {
        why = "not a good recording: line " + std::to_string(error.line) + ": " + error.what;
        return false;
    }
    if (r.outcome == EndUnknown) {
        why = "the game has no end (its end line names no outcome): only ended games are listed";
        return false;
    }
    uint64_t frames = 0;
    const std::string outcome = replayGame(r, frames);
    const std::string differences = recordedEndMismatch(r, outcome, bf.level, bf.score, frames);
    if (!differences.empty()) {
        why = "the replay does not reach the recorded end: " + differences;
        return false;
    }
    game.text = recordingText(r);
    game.seed = r.seed;
    game.outcome = outcome;
    game.level = bf.level;
    game.score = bf.score;
    game.frames = frames;
    return true;
}
