// The command line, then open the console, play (or watch) one game, close the console. Each system's
// entry (entry.cpp, windows_entry.cpp) hands the words over in UTF-8.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/entry.h"
#include "app/help_text.h"
#include "app/highscore.h"
#include "app/replay.h"
#include "app/sequence.h"
#include "app/session.h"
#include "console/console.h"
#include "console/message_text.h"

namespace {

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
};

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
    return o;
}

}  // namespace

int playCommandLine(int argc, char** argv)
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
    // The terminal first: a game that cannot start in it never touches the record file.
    if (!openConsole()) return 1;
    // Said before the game starts, not found out at its end.
    if (o.record && !startRecording(o.record, scoreFileName, why)) {
        closeConsole();
        std::fprintf(stderr, "quendrax: cannot write %s: %s\n", messageText(o.record).c_str(), why.c_str());
        return 1;
    }
    runGame();
    std::string mismatch;
    if (session.replaying) {
        mismatch = replayMismatch();
        resetReplay();
    }
    closeConsole();
    int status = 0;
    if (!stopRecording(why)) {
        std::fprintf(stderr, "quendrax: the recording in %s %s\n", messageText(o.record).c_str(),
                     why.c_str());
        status = 1;
    }
    if (!mismatch.empty()) {
        std::fprintf(stderr, "quendrax: replay does not match its recorded end: %s\n", mismatch.c_str());
        status = 1;
    }
    return status;
}
