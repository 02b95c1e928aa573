// The frame budget without a terminal: a whole frame on the headless console, drawing alone,
// and level generation, with the heap allocations each of them makes.
#include <benchmark/benchmark.h>

#include <chrono>

#include "alloc_count.h"
#include "app/play.h"
#include "battlefield/battlefield.h"
#include "battlefield/draw.h"
#include "battlefield/generate.h"
#include "battlefield/levels.h"
#include "busy_field.h"
#include "console/headless/headless.h"
#include "system/headless/clock.h"

namespace {

// Frames between restores of the starting state: four world ticks, so a run keeps one world
// tick in fifteen frames, as in play, and the crowded field never burns out.
constexpr int64_t RestoreEvery = 60;

void reportRecords(benchmark::State& state)
{
    state.counters["soldiers"] = static_cast<double>(bf.soldiers.length());
    state.counters["fragments"] = static_cast<double>(bf.fragments.length());
    state.counters["airborne"] = static_cast<double>(bf.airborne.length());
}

// One whole frame: draw, show (headless: counted only), key, step, turns, launch rolls, the four
// passes, the quit and goal tests, score, pacing (the headless clock needs no wait), tick.
void playFrames(benchmark::State& state, const FieldSnapshot& start)
{
    resetHeadless();
    resetHeadlessClock();
    restoreSnapshot(start);
    reportRecords(state);
    beginPlay();
    uint64_t excluded = 0;
    int64_t sinceRestore = 0;
    const uint64_t before = newCalls(), mallocsBefore = mallocCalls();
    uint64_t mallocsExcluded = 0;
    for (auto _ : state) {
        if (playOn() != FrameGoOn || ++sinceRestore == RestoreEvery) {
            const uint64_t mark = newCalls(), mallocMark = mallocCalls();
            state.PauseTiming();
            restoreSnapshot(start);
            beginPlay();
            sinceRestore = 0;
            state.ResumeTiming();
            excluded += newCalls() - mark;
            mallocsExcluded += mallocCalls() - mallocMark;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    const double news = static_cast<double>(newCalls() - before - excluded),
                 mallocs = static_cast<double>(mallocCalls() - mallocsBefore - mallocsExcluded);
    state.counters["allocs_per_frame"] = news / frames;
    state.counters["mallocs_per_frame"] = mallocs / frames;
}

void BM_FrameBusyLevel5(benchmark::State& state)
{
    static const FieldSnapshot start = busyLevelFive();
    playFrames(state, start);
}
BENCHMARK(BM_FrameBusyLevel5);

void BM_FrameQuietLevel1(benchmark::State& state)
{
    static const FieldSnapshot start = quietLevelOne();
    playFrames(state, start);
}
BENCHMARK(BM_FrameQuietLevel1);

// Frames as the game plays them while no key comes: stepped ahead to the next new screen, the wait (the
// headless clock moved on to its end) and the frame then played, with every heap allocation counted,
// the keeping of the state the frames start from included. Timed and counted per frame, keyless or not.
void playAhead(benchmark::State& state, const FieldSnapshot& start)
{
    resetHeadless();
    resetHeadlessClock();
    headlessClock.step = 0;
    headless.clockTo = [](uint32_t moment) { headlessClock.next = moment; };
    restoreSnapshot(start);
    beginPlay();
    uint64_t excluded = 0, frames = 0;
    const uint64_t news = newCalls(), mallocs = mallocCalls();
    for (auto _ : state) {
        const FrameResult r = playOn();
        if (r != FrameGoOn || framesPlayed() >= RestoreEvery) {
            frames += framesPlayed();
            const uint64_t mark = mallocCalls();
            state.PauseTiming();
            restoreSnapshot(start);
            beginPlay();
            state.ResumeTiming();
            excluded += mallocCalls() - mark;
        }
    }
    frames += framesPlayed();
    // Every count is read before the first counter is set, as setting one allocates.
    const double newsMade = static_cast<double>(newCalls() - news),
                 mallocsMade = static_cast<double>(mallocCalls() - mallocs - excluded);
    state.counters["frames_per_wake"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = newsMade / static_cast<double>(frames);
    state.counters["mallocs_per_frame"] = mallocsMade / static_cast<double>(frames);
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    resetHeadless();
}

void BM_AheadBusyLevel5(benchmark::State& state)
{
    static const FieldSnapshot start = busyLevelFive();
    playAhead(state, start);
}
BENCHMARK(BM_AheadBusyLevel5);

void BM_AheadQuietLevel1(benchmark::State& state)
{
    static const FieldSnapshot start = quietLevelOne();
    playAhead(state, start);
}
BENCHMARK(BM_AheadQuietLevel1);

// drawBattlefield alone on the crowded field; it only reads the state, so nothing changes.
void BM_DrawBusyLevel5(benchmark::State& state)
{
    static const FieldSnapshot start = busyLevelFive();
    restoreSnapshot(start);
    reportRecords(state);
    for (auto _ : state) {
        drawBattlefield();
        benchmark::ClobberMemory();
    }
    // Counted over draws of their own, so that nothing the benchmark library does is counted.
    constexpr int CountedDraws = 1000;
    const uint64_t newBefore = newCalls(), mallocBefore = mallocCalls();
    for (int i = 0; i < CountedDraws; ++i) drawBattlefield();
    const uint64_t news = newCalls() - newBefore, mallocs = mallocCalls() - mallocBefore;
    state.counters["allocs_per_draw"] = static_cast<double>(news) / CountedDraws;
    state.counters["mallocs_per_draw"] = static_cast<double>(mallocs) / CountedDraws;
}
BENCHMARK(BM_DrawBusyLevel5);

// applyLevelSettings + generateLevel of level range(0); the soldier list is emptied between
// iterations, outside the timing. Every iteration starts where the generator left off.
void BM_GenerateLevel(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    resetBattlefield();
    bf.rngState = 12345;
    uint64_t allocs = 0;
    size_t soldiers = 0;
    for (auto _ : state) {
        bf.soldiers.clear();
        const uint64_t mark = newCalls();
        const auto t0 = std::chrono::steady_clock::now();
        applyLevelSettings(level, 20000);
        generateLevel();
        const auto t1 = std::chrono::steady_clock::now();
        allocs += newCalls() - mark;
        soldiers += bf.soldiers.length();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double levels = static_cast<double>(state.iterations());
    state.counters["allocs_per_level"] = static_cast<double>(allocs) / levels;
    state.counters["soldiers"] = static_cast<double>(soldiers) / levels;
    bf.soldiers.clear();
}
BENCHMARK(BM_GenerateLevel)->Arg(1)->Arg(5)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
