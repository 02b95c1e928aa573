// The entry point: the command line, then open the console, play (or watch) one game, close the console.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/daily.h"
#include "app/replay.h"
#include "app/sequence.h"
#include "app/session.h"
#include "console/console.h"

namespace {

const char usageText[] = "usage: quendrax [--seed N] [--record FILE]\n"
                         "       quendrax --daily [--record FILE]\n"
                         "       quendrax --replay FILE\n"
                         "       quendrax --help | --version\n";

const char helpText[] = "Cross the minefield from the left edge to the blue line on the right.\n"
                        "\n"
                        "  --seed N        play the field of seed N (0 to 4294967295)\n"
                        "  --daily         play today's field (UTC), the same for every player, and\n"
                        "                  record it to daily-YYYY-MM-DD.quendrax unless --record is given\n"
                        "  --record FILE   write the game to FILE as it is played\n"
                        "  --replay FILE   watch the game recorded in FILE: Space pauses, + and - change\n"
                        "                  the speed, . steps a frame while paused, Esc or q ends it\n"
                        "  --help          this text\n"
                        "  --version       the game's version\n";

[[noreturn]] void refuse(const std::string& why)
{
    std::fprintf(stderr, "quendrax: %s\n%s", why.c_str(), usageText);
    std::exit(2);
}

// A whole decimal number 0 to 4294967295, no sign.
bool parseSeed(const char* text, uint32_t& out)
{
    if (!*text || std::strlen(text) > 10) return false;
    unsigned long long v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + static_cast<unsigned>(*p - '0');
    }
    if (v > 4294967295ull) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

struct Options {
    const char* record = nullptr;
    const char* replay = nullptr;
    bool daily = false;
};

// The daily game's own record file, named for its date, when no --record is given.
std::string dailyRecordName;

Options parseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) refuse(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help") {
            std::fputs(usageText, stdout);
            std::fputs(helpText, stdout);
            std::exit(std::fflush(stdout) == 0 ? 0 : 1);
        } else if (arg == "--version") {
            std::puts("quendrax " QUENDRAX_VERSION);
            std::exit(std::fflush(stdout) == 0 ? 0 : 1);
        } else if (arg == "--seed") {
            const char* v = value();
            if (!parseSeed(v, session.seed))
                refuse(std::string("--seed must be 0 to 4294967295, not '") + v + "'");
            session.seedGiven = true;
        } else if (arg == "--daily") {
            o.daily = true;
        } else if (arg == "--record") {
            o.record = value();
        } else if (arg == "--replay") {
            o.replay = value();
        } else {
            refuse("unknown option '" + arg + "'");
        }
    }
    if (o.replay && (o.record || session.seedGiven))
        refuse("--replay plays its recording's own game: no --seed or --record with it");
    if (o.daily) {
        if (o.replay || session.seedGiven)
            refuse("--daily plays today's field: no --seed or --replay with it");
        const std::string today = utcDate(static_cast<int64_t>(std::time(nullptr)));
        session.seed = dailySeed(today);
        session.seedGiven = true;
        dailyRecordName = "daily-" + today + ".quendrax";
        if (!o.record) o.record = dailyRecordName.c_str();
    }
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options o = parseOptions(argc, argv);
    std::string why;
    if (o.replay) {
        if (!readRecordingFile(o.replay, session.watched, why)) {
            std::fprintf(stderr, "quendrax: %s\n", why.c_str());
            return 2;
        }
        session.replaying = true;
    }
    // Said before the game starts, not found out at its end.
    if (o.record && !startRecording(o.record, why)) {
        std::fprintf(stderr, "quendrax: cannot write %s: %s\n", o.record, why.c_str());
        return 1;
    }
    if (!openConsole()) return 1;
    keepRecordingOnSignals();
    runGame();
    if (session.replaying) resetReplay();
    closeConsole();
    return 0;
}
