// One frame's time on the busy level-5 field and on a quiet level 1, as a plain loop over the headless
// console: built natively, and by Emscripten for Node.js and as a page for Chromium, so the figures stand
// side by side.
#include <chrono>
#include <cstdio>

#include "app/play.h"
#include "busy_field.h"
#include "console/headless/headless.h"
#include "system/headless/clock.h"

namespace {

// Frames between restores of the starting state: four world ticks, as in the benchmarks of the rules.
constexpr int RestoreEvery = 60;
constexpr int Rounds = 5;
constexpr int FramesPerRound = 6000;

// The best round's mean time of one whole frame, in microseconds; restores are outside the timing.
double frameMicroseconds(const FieldSnapshot& start)
{
    double best = 1e30;
    for (int round = 0; round < Rounds; ++round) {
        resetHeadless();
        resetHeadlessClock();
        std::chrono::steady_clock::duration spent{};
        for (int played = 0; played < FramesPerRound; played += RestoreEvery) {
            restoreSnapshot(start);
            beginPlay();
            const auto began = std::chrono::steady_clock::now();
            for (int i = 0; i < RestoreEvery; ++i)
                if (playOn() != FrameGoOn) break;
            spent += std::chrono::steady_clock::now() - began;
        }
        const double us = std::chrono::duration<double, std::micro>(spent).count() / FramesPerRound;
        if (us < best) best = us;
    }
    return best;
}

}  // namespace

int main()
{
    const FieldSnapshot busy = busyLevelFive();
    const FieldSnapshot quiet = quietLevelOne();
    std::printf("frame busy level 5: %.2f us\n", frameMicroseconds(busy));
    std::printf("frame quiet level 1: %.2f us\n", frameMicroseconds(quiet));
    return 0;
}
