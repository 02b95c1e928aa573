// The frame budget on a real terminal: the curses console drawing into a pseudo-terminal, with
// the bytes it sends per frame, and whole frames of play shown there.
//
// Standard input and output are the slave end of a pseudo-terminal the screen's size for the whole run,
// so openConsole() sets curses up exactly as in the game; a reader thread drains the master end
// and counts what arrives. The report is kept in memory and printed once the console is closed.
// The frame loop paces itself on the millisecond clock; the benchmark links its own, which steps
// 10 ms per reading (stepping_clock.cpp), so no frame ever waits.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <thread>

#include "alloc_count.h"
#include "app/play.h"
#include "battlefield/battlefield.h"
#include "battlefield/draw.h"
#include "busy_field.h"
#include "console/console.h"
#include "console/framebuffer.h"

namespace {

std::atomic<uint64_t> terminalWrites{0};  // write() calls on standard output
std::atomic<uint64_t> bytesOut{0};        // everything the console has sent to the terminal
int masterFd = -1;
std::atomic<bool> drainDone{false};  // main, once the console is closed: the reader ends

}  // namespace

// Counts the write() calls curses makes to the terminal, and makes them.
extern "C" ssize_t write(int fd, const void* data, size_t length)
{
    if (fd == STDOUT_FILENO) terminalWrites.fetch_add(1, std::memory_order_relaxed);
    return syscall(SYS_write, fd, data, length);
}

namespace {

// Reads until told to end, or until the slave end is closed everywhere (EIO). The terminal guard keeps
// a descriptor of the terminal of its own for as long as the process lives, so closing the benchmark's
// own never brings that end: the reader is told instead.
void drainMaster()
{
    char buffer[65536];
    while (!drainDone.load()) {
        pollfd p{masterFd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(masterFd, buffer, sizeof buffer);
        if (n <= 0) return;
        bytesOut.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
    }
}

// Waits until the terminal has received everything sent so far: no new byte for 10 ms.
uint64_t settledBytes()
{
    uint64_t last = bytesOut.load();
    auto quietSince = std::chrono::steady_clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const uint64_t now = bytesOut.load();
        if (now != last) {
            last = now;
            quietSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(10)) {
            return now;
        }
    }
}

// The bytes one call of `step` sends, after `before` has been shown; the least of five tries,
// as a stray wake-up of the reader can only add, never take away.
template <typename Before, typename Step>
double bytesOfStep(Before before, Step step)
{
    uint64_t least = ~0ull;
    for (int i = 0; i < 5; ++i) {
        before();
        const uint64_t start = settledBytes();
        step();
        const uint64_t sent = settledBytes() - start;
        if (sent < least) least = sent;
    }
    return static_cast<double>(least);
}

const FieldSnapshot& busyStart()
{
    static const FieldSnapshot s = busyLevelFive();
    return s;
}

FrameBuffer busyFrame;   // the crowded field as drawn
FrameBuffer movedFrame;  // the same with three soldiers one cell further right

void prepareFrames()
{
    restoreSnapshot(busyStart());
    drawBattlefield();
    busyFrame = frameBuffer;
    int moved = 0;
    for (size_t i = 1; i < bf.soldiers.length() && moved < 3; ++i) {
        Soldier& s = bf.soldiers[i];
        if (s.x + 1 >= GoalColumn) continue;
        s.x = static_cast<uint16_t>(s.x + 1);
        ++moved;
    }
    drawBattlefield();
    movedFrame = frameBuffer;
    restoreSnapshot(busyStart());
}

void show(const FrameBuffer& frame)
{
    frameBuffer = frame;
    flushFrame();
}

// The level screen between two levels, drawn as the game draws its text screens.
void showTextScreen()
{
    setNoDelay(false);
    clearScreen();
    setColour(4, 0, false);
    putText(11, 36, "LEVEL 3");
    putText(14, 35, "SCORE: 14873");
    refreshScreen();
    setNoDelay(true);
}

struct CallCounts {
    uint64_t mallocs = mallocCalls();
    uint64_t writes = terminalWrites.load();
};

// Every count is read before the first counter is set, as setting one allocates.
void reportCalls(benchmark::State& state, const CallCounts& before)
{
    const double frames = static_cast<double>(state.iterations());
    const uint64_t mallocs = mallocCalls() - before.mallocs;
    const uint64_t writes = terminalWrites.load() - before.writes;
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / frames;
    state.counters["writes_per_frame"] = static_cast<double>(writes) / frames;
}

// flushFrame with the same frame on the screen already: nothing needs sending.
void BM_FlushUnchanged(benchmark::State& state)
{
    prepareFrames();
    show(busyFrame);
    settledBytes();
    const CallCounts before;
    for (auto _ : state) flushFrame();
    reportCalls(state, before);
    state.counters["bytes_per_frame"] = bytesOfStep([] { show(busyFrame); }, [] { flushFrame(); });
}
BENCHMARK(BM_FlushUnchanged);

// The crowded field and the same field with three soldiers moved, shown in turn: six cells
// differ from one frame to the next.
void BM_FlushThreeSoldiersMoved(benchmark::State& state)
{
    prepareFrames();
    show(busyFrame);
    settledBytes();
    bool odd = false;
    const CallCounts before;
    for (auto _ : state) {
        show(odd ? busyFrame : movedFrame);
        odd = !odd;
    }
    reportCalls(state, before);
    state.counters["bytes_per_frame"] = bytesOfStep([] { show(busyFrame); }, [] { show(movedFrame); });
}
BENCHMARK(BM_FlushThreeSoldiersMoved);

// The first frame of play after a level screen: every cell is drawn again. The text screen is
// drawn outside the timing.
void BM_FlushAfterTextScreen(benchmark::State& state)
{
    prepareFrames();
    uint64_t mallocs = 0, writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        showTextScreen();
        frameBuffer = busyFrame;
        const CallCounts before;
        state.ResumeTiming();
        flushFrame();
        mallocs += mallocCalls() - before.mallocs;
        writes += terminalWrites.load() - before.writes;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / frames;
    state.counters["writes_per_frame"] = static_cast<double>(writes) / frames;
    state.counters["bytes_per_frame"] = bytesOfStep(
        [] {
            showTextScreen();
            frameBuffer = busyFrame;
        },
        [] { flushFrame(); });
}
BENCHMARK(BM_FlushAfterTextScreen)->Iterations(2000);

// Whole frames of play as the game runs them, drawing and terminal output included, the clock
// stepped so that no frame waits. The state is put back every 60 frames, outside the timing.
void playFrames(benchmark::State& state, const FieldSnapshot& start)
{
    restoreSnapshot(start);
    beginPlay();
    playOn();
    const uint64_t bytesBefore = settledBytes();
    uint64_t newsExcluded = 0, mallocsExcluded = 0;
    int64_t sinceRestore = 0;
    const uint64_t newsBefore = newCalls();
    const CallCounts before;
    for (auto _ : state) {
        if (playOn() != FrameGoOn || ++sinceRestore == 60) {
            const uint64_t news = newCalls(), mallocs = mallocCalls();
            state.PauseTiming();
            restoreSnapshot(start);
            beginPlay();
            sinceRestore = 0;
            state.ResumeTiming();
            newsExcluded += newCalls() - news;
            mallocsExcluded += mallocCalls() - mallocs;
        }
    }
    // Every count is read before the first counter is set, as setting one allocates.
    const double frames = static_cast<double>(state.iterations());
    const uint64_t news = newCalls() - newsBefore - newsExcluded;
    const uint64_t mallocs = mallocCalls() - before.mallocs - mallocsExcluded;
    const uint64_t writes = terminalWrites.load() - before.writes;
    const uint64_t bytes = settledBytes() - bytesBefore;
    state.counters["allocs_per_frame"] = static_cast<double>(news) / frames;
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / frames;
    state.counters["writes_per_frame"] = static_cast<double>(writes) / frames;
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames;
}

void BM_FrameOnTerminalBusyLevel5(benchmark::State& state) { playFrames(state, busyStart()); }
BENCHMARK(BM_FrameOnTerminalBusyLevel5);

void BM_FrameOnTerminalQuietLevel1(benchmark::State& state)
{
    static const FieldSnapshot start = quietLevelOne();
    playFrames(state, start);
}
BENCHMARK(BM_FrameOnTerminalQuietLevel1);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    int slaveFd = -1;
    winsize size{};
    size.ws_row = ScreenRows;
    size.ws_col = ScreenColumns;
    if (openpty(&masterFd, &slaveFd, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        return 1;
    }
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    std::fflush(stdout);
    const int savedIn = dup(0), savedOut = dup(1);
    dup2(slaveFd, 0);
    dup2(slaveFd, 1);
    std::thread reader(drainMaster);

    std::ostringstream report;
    bool opened = openConsole();
    if (opened) {
        benchmark::ConsoleReporter display(benchmark::ConsoleReporter::OO_Tabular);
        display.SetOutputStream(&report);
        display.SetErrorStream(&report);
        benchmark::RunSpecifiedBenchmarks(&display);
        closeConsole();
    }
    std::fflush(stdout);

    dup2(savedIn, 0);
    dup2(savedOut, 1);
    close(savedIn);
    close(savedOut);
    close(slaveFd);
    drainDone.store(true);
    reader.join();
    if (!opened) {
        std::fprintf(stderr, "quendrax_bench_terminal: the console did not open on the pseudo-terminal\n");
        return 1;
    }
    std::cout << report.str() << std::flush;
    benchmark::Shutdown();
    return 0;
}
