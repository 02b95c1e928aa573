// quendrax-sim: plays the battlefield without a terminal and prints trace, state and screen as text.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "app/windows_command_line.h"
#endif

#include "app/recording.h"
#include "battlefield/battlefield.h"
#include "battlefield/draw.h"
#include "battlefield/frame.h"
#include "battlefield/levels.h"
#include "battlefield/progress.h"
#include "console/framebuffer.h"
#include "console/glyphs.h"
#include "console/keycodes.h"

namespace {

// A bad command line is one line saying what is wrong and the usage of its form, one line: the usage of
// the seed's form, as every model of the driver prints it, or of the recording's once --replay was given.
const char usageText[] =
    "usage: quendrax-sim --seed N --frames N [--level L] [--score A] [--keys STRING] [--trace] [--screen]\n";
const char replayUsageText[] = "usage: quendrax-sim --replay FILE [--trace] [--screen]\n";

struct Options {
    uint32_t seed = 0;
    uint64_t frames = 0;
    int level = 1;
    int32_t score = 0;
    std::string keys;
    bool trace = false;
    bool screen = false;
    const char* replay = nullptr;  // a recording's file: its seed, its keys and as many frames as it holds
};

[[noreturn]] void fail(const std::string& why, const char* usage = usageText)
{
    std::fprintf(stderr, "quendrax-sim: %s\n%s", why.c_str(), usage);
    std::exit(2);
}

// A whole decimal number within [lo, hi], with a minus sign allowed only where lo is below 0: "-0" is
// no seed, frame count or level.
bool parseNumber(const char* text, long long lo, unsigned long long hi, long long& out)
{
    const char* p = text;
    bool negative = *p == '-';
    if (negative && lo >= 0) return false;
    if (negative) ++p;
    if (*p == '\0') return false;
    unsigned long long value = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (value > (~0ull - 9) / 10) return false;
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    if (negative) {
        if (value > static_cast<unsigned long long>(-(lo + 1)) + 1) return false;
        out = -static_cast<long long>(value - 1) - 1;
        return out >= lo;
    }
    if (value > hi) return false;
    out = static_cast<long long>(value);
    return out >= lo;
}

Options parseOptions(int argc, char** argv)
{
    Options o;
    bool haveSeed = false, haveFrames = false, haveStart = false;
    const char* usage = usageText;  // the recording's once --replay has been met
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--replay") usage = replayUsageText;
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) fail(std::string(name) + " needs a value", usage);
            return argv[++i];
        };
        long long n = 0;
        if (arg == "--seed") {
            const char* v = value("--seed");
            if (!parseNumber(v, 0, 4294967295ull, n))
                fail(std::string("--seed must be 0 to 4294967295, not '") + v + "'", usage);
            o.seed = static_cast<uint32_t>(n);
            haveSeed = true;
        } else if (arg == "--frames") {
            const char* v = value("--frames");
            if (!parseNumber(v, 0, 9223372036854775807ull, n))
                fail(std::string("--frames must be a whole number of 0 or more, not '") + v + "'", usage);
            o.frames = static_cast<uint64_t>(n);
            haveFrames = true;
        } else if (arg == "--level") {
            const char* v = value("--level");
            if (!parseNumber(v, 1, LastLevel, n))
                fail("--level must be 1 to " + std::to_string(LastLevel) + ", not '" + v + "'", usage);
            o.level = static_cast<int>(n);
            haveStart = true;
        } else if (arg == "--score") {
            const char* v = value("--score");
            if (!parseNumber(v, INT32_MIN, INT32_MAX, n))
                fail(std::string("--score must be a signed 32-bit number, not '") + v + "'", usage);
            o.score = static_cast<int32_t>(n);
            haveStart = true;
        } else if (arg == "--keys") {
            const char* v = value("--keys");
            for (const char* p = v; *p; ++p)
                if (*p < 32 || *p > 126) fail("--keys takes printable ASCII characters only", usage);
            o.keys = v;
            haveStart = true;
        } else if (arg == "--replay") {
            o.replay = value("--replay");
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--screen") {
            o.screen = true;
        } else {
            fail("unknown option '" + arg + "'", usage);
        }
    }
    if (o.replay) {
        if (haveSeed || haveFrames || haveStart)
            fail("--replay takes its seed, keys and frames from the recording: only --trace and --screen "
                 "with it",
                 replayUsageText);
        return o;
    }
    if (!haveSeed) fail("--seed is required");
    if (!haveFrames) fail("--frames is required");
    return o;
}

const char* soldierName(int kind)
{
    switch (kind) {
    case Player: return "Player";
    case Wanderer: return "Wanderer";
    case Chaser: return "Chaser";
    case Gunner: return "Gunner";
    default: return "?";
    }
}

const char* fragmentName(int32_t kind)
{
    static const char* names[] = {"Shrapnel", "Gore", "Bullet"};
    return kind >= 0 && kind < 3 ? names[kind] : "?";
}

const char* airborneName(int32_t kind)
{
    static const char* names[] = {"Shell", "Bomb", "Bomber"};
    return kind >= 0 && kind < 3 ? names[kind] : "?";
}

// The dump writes each member of the battlefield its own way, in the order of the output (the settings
// by their floor alone). A member added to the battlefield stops the build here until it is written too.
#define COUNT_MEMBER(type, name) +1
constexpr int MembersDumped = 10;
static_assert(0 BATTLEFIELD_MEMBERS(COUNT_MEMBER) == MembersDumped, "printState writes every member of bf");
#undef COUNT_MEMBER

void printState(uint64_t frames, const char* outcome)
{
    std::printf(
        "frames %" PRIu64 "\noutcome %s\nlevel %d\nscore %d\nfloor %d\ntick %d\ncountdown %d\nrng %u\n",
        frames, outcome, bf.level, bf.score, bf.settings.scoreFloor, bf.tick, bf.deathCountdown, bf.rngState);
    for (size_t i = 0; i < bf.soldiers.length(); ++i) {
        const Soldier& s = bf.soldiers[i];
        std::printf("soldier %s %u %u\n", soldierName(s.kind), s.x, s.y);
    }
    for (size_t i = 0; i < bf.fragments.length(); ++i) {
        const Fragment& f = bf.fragments[i];
        std::printf("fragment %s %d %d %d %d\n", fragmentName(f.kind), f.x, f.y, f.heading, f.range);
    }
    for (size_t i = 0; i < bf.airborne.length(); ++i) {
        const Airborne& a = bf.airborne[i];
        // Members a kind does not use are kept at 0, so they print as 0.
        std::printf("airborne %s %d %d %d %d %d\n", airborneName(a.kind), a.x, a.y, a.limit, a.steps,
                    a.originY);
    }
    for (int x = 0; x < FieldWidth; ++x) {
        for (int y = 0; y < FieldHeight; ++y) {
            const FieldCell& c = cellAt(x, y);
            if (c.mine | c.scorch | c.blood | c.fire | c.body)
                std::printf("cell %d %d %u %u %u %u %u\n", x, y, c.mine, c.scorch, c.blood, c.fire, c.body);
        }
    }
}

void printScreen()
{
    drawBattlefield();
    char line[FieldWidth * 3 + 2];
    for (int y = 0; y < FieldHeight; ++y) {
        char* p = line;
        for (int x = 0; x < FieldWidth; ++x) p = appendUtf8(glyphPicture(frameCell(x, y).glyph), p);
        *p++ = '\n';
        std::fwrite(line, 1, static_cast<size_t>(p - line), stdout);
    }
    for (int y = 0; y < FieldHeight; ++y) {
        char* p = line;
        for (int x = 0; x < FieldWidth; ++x) {
            const ScreenCell& c = frameCell(x, y);
            *p++ = static_cast<char>('0' + (c.fg & 7));
            *p++ = static_cast<char>('0' + (c.bg & 7));
            *p++ = c.bold ? '1' : '0';
        }
        *p++ = '\n';
        std::fwrite(line, 1, static_cast<size_t>(p - line), stdout);
    }
}

// Plays frames of the current level until it is won or lost or `frames` reaches the limit, a trace
// line after each when asked: the game's level loop on the rules' step, with a frame limit and the keys
// given. FrameGoOn: the limit came first. Nothing is drawn: drawing changes nothing the rules look at.
FrameResult playLevelWithin(const Options& o, const std::vector<uint8_t>& keys, uint64_t& frames)
{
    beginLevelPlay();
    FrameResult r = FrameGoOn;
    while (r == FrameGoOn && frames < o.frames) {
        r = stepFrame(frames < keys.size() ? keys[frames] : NoKeyByte).result;
        ++frames;
        if (o.trace)
            std::printf("frame %" PRIu64 " level %d tick %d score %d countdown %d rng %u soldiers %zu "
                        "fragments %zu airborne %zu\n",
                        frames, bf.level, bf.tick, bf.score, bf.deathCountdown, bf.rngState,
                        bf.soldiers.length(), bf.fragments.length(), bf.airborne.length());
    }
    return r;
}

// The game's level sequence without its screens, from the level and score asked for.
const char* playGame(const Options& o, const std::vector<uint8_t>& keys, uint64_t& frames)
{
    seedRandom(o.seed);
    beginGame(o.level, o.score);
    for (;;) {
        startLevel();
        const FrameResult r = playLevelWithin(o, keys, frames);
        if (r == FrameGoOn) return "playing";
        const LevelOutcome outcome = finishLevel(r);
        if (outcome == GameLost) return "lost";
        if (outcome == GameCompleted) return "completed";
    }
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Lines end in \n alone, as on every other system: the output is compared byte for byte.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The words in UTF-16, as the game takes them: a --replay file of any name.
    argv = utf8CommandLine(argc);
#endif
    Options o = parseOptions(argc, argv);
    resetBattlefield();
    std::vector<uint8_t> keys;
    Recording recording;
    if (o.replay) {
        std::string why;
        if (!readRecordingFile(o.replay, recording, why)) {
            std::fprintf(stderr, "quendrax-sim: %s\n", why.c_str());
            return 2;
        }
        o.seed = recording.seed;
        o.frames = recording.keys.size();
        keys = recording.keys;
    } else {
        for (char c : o.keys)
            keys.push_back(c == '_' ? NoKeyByte : c == '~' ? EscKey : static_cast<uint8_t>(c));
    }

    uint64_t frames = 0;
    const char* outcome = playGame(o, keys, frames);
    printState(frames, outcome);
    if (o.screen) printScreen();
    std::string mismatch;
    if (o.replay) mismatch = endMismatch(recording, outcome, bf.level, bf.score, frames);
    // A run whose output did not all arrive (a full disk, a closed pipe) is a failed run, not a quiet one.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quendrax-sim: could not write standard output: %s\n", std::strerror(errno));
        return 1;
    }
    if (!mismatch.empty()) {
        std::fprintf(stderr, "quendrax-sim: replay does not match its recorded end: %s\n", mismatch.c_str());
        return 1;
    }
    return 0;
}
