// A replay's end held against the end its recording states: the one comparison that the driver's
// replay and the hall of fame's server both make.
#pragma once

#include <cstdint>
#include <string>

#include "app/recording.h"

// What differs between the recording's stated end and the state a replay reached (its outcome as
// outcomeName names it, or "playing"; its level, score and frames played), item by item as
// "score 99 recorded, 100 replayed, ..."; empty when they agree.
std::string recordedEndMismatch(const Recording& r, const std::string& outcome, int32_t level, int32_t score,
                                uint64_t frames);
