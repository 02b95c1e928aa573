// A replay's end against its recording's.
#include "app/recorded_end.h"

// Holds a recording's outcome, level, score and frame count, each as text, against what a replay
// reached, and joins the differences with commas. A recording of unknown outcome is compared too,
// so its default level 0 shows up as a difference.
std::string recordedEndMismatch(const Recording& r, const std::string& outcome, int32_t level, int32_t score,
                                uint64_t frames)
{
    std::string differences;
    auto compare = [&](const char* item, const std::string& recorded, const std::string& replayed) {
        if (recorded == replayed) return;
        if (!differences.empty()) differences += ", ";
        differences += std::string(item) + " " + recorded + " recorded, " + replayed + " replayed";
    };
    compare("outcome", outcomeName(r.outcome), outcome);
    compare("level", std::to_string(r.level), std::to_string(level));
    compare("score", std::to_string(r.score), std::to_string(score));
    compare("frames", std::to_string(r.keys.size()), std::to_string(frames));
    return differences;
}
