// Recordings in the page: a recording the page was given is read as the terminal reads its file, and
// the game's own is handed back as text in the same format.
#include "app/web_replay.h"

#include <cstdlib>
#include <string>

#include "app/session.h"

namespace {

// The page has a few megabytes of memory in all: a recording it watches holds at most five hours.
constexpr uint64_t MostPageFrames = 1800000;

}  // namespace

void takePageReplay()
{
    uint32_t length = 0;
    char* text = quendrax_replay_take(&length);
    session.replaying = false;
    // The page plays one game after another: each one's recording starts empty.
    session.taken = Recording{};
    session.takenFrames = 0;
    if (text) {
        RecordingError error;
        if (readRecording(text, length, session.watched, error, MostPageFrames)) {
            session.replaying = true;
        } else {
            const std::string why = "recording line " + std::to_string(error.line) + ": " + error.what;
            quendrax_replay_refused(why.c_str());
        }
        std::free(text);
    }
    session.recording = !session.replaying;
}

void keepPageRecording()
{
    const Recording& r = session.replaying ? session.watched : session.taken;
    quendrax_replay_keep(recordingText(r).c_str());
}
