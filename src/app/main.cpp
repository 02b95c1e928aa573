// The command line, then open the console, play (or watch) one game, close the console. Each system's
// entry (entry.cpp, windows_entry.cpp) hands the words over in UTF-8.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/daily.h"
#include "app/entry.h"
#include "app/help_text.h"
#include "app/highscore.h"
#include "app/replay.h"
#include "app/sequence.h"
#include "app/session.h"
#include "app/settings.h"
#include "console/console.h"
#include "console/glyphs.h"
#include "console/layouts.h"
#include "console/message_text.h"
#include "console/soldier_looks.h"
#include "system/settings_path.h"

namespace {

// Ends the process with status 2 after the reason and the usage. Callers rely on it not returning:
// the value lambda goes straight on to read the next argument.
[[noreturn]] void refuse(const std::string& why)
{
    std::fprintf(stderr, "quendrax: %s\n%s", why.c_str(), usageText);
    std::exit(2);
}

// A whole decimal number 0 to 4294967295, no sign.
bool parseSeed(const char* text, uint32_t& out)
{
    // Ten digits at most keep v below 10^10, so the sum cannot overflow and one range check after
    // the loop is enough: 4294967296 has ten digits, passes the loop and fails there. Leading
    // zeros count towards the ten.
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
    bool help = false;
    bool daily = false;
};

// The daily game's own record file, named for its date, when no --record is given.
std::string dailyRecordName;

// The settings file read into the session where the command line left a setting unsaid; each bad line
// said on standard error (before the terminal is taken) and passed over.
void readSettingsInto(const KeyLayout* layoutGiven, SoldierLook lookGiven)
{
    const std::string path = settingsPath();
    Settings settings;
    std::vector<std::string> complaints;
    if (!path.empty()) readSettingsFile(path, settings, complaints);
    for (const std::string& c : complaints)
        std::fprintf(stderr, "quendrax: %s: %s (passed over)\n", path.c_str(), c.c_str());
    session.layout = layoutGiven ? layoutGiven : settings.layout ? settings.layout : keyLayouts;
    chosenLook = lookGiven != SoldierLook::Unchosen ? lookGiven : settings.look;
}

// The help's place for what only the game knows, given its words.
void fillIn(std::string& text, const char* place, const std::string& words)
{
    const size_t at = text.find(place);
    if (at != std::string::npos) text.replace(at, std::strlen(place), words);
}

// Each kind's shape as the help names it: its picture, and in brackets the letter shown where the
// terminal has no such picture.
std::string shapesNamed()
{
    const char* const kindNames[CellKindCount] = {nullptr, "you", "wanderers", "chasers", "gunners"};
    std::string out;
    for (int kind = PlayerCell; kind < CellKindCount; ++kind) {
        const GlyphLook* g = findGlyph(shapeGlyphs[kind]);
        char picture[4] = {};
        appendUtf8(g->picture, picture);
        if (!out.empty()) out += ", ";
        out += std::string(kindNames[kind]) + " " + picture + " (" + g->ascii + ")";
    }
    return out;
}

Options parseOptions(int argc, char** argv)
{
    Options o;
    const KeyLayout* layout = nullptr;
    SoldierLook look = SoldierLook::Unchosen;
    for (int i = 1; i < argc && !o.help; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) refuse(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help") {
            o.help = true;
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
        } else if (arg == "--layout") {
            const char* v = value();
            layout = findLayout(v);
            if (!layout) refuse(std::string("--layout must be ") + layoutNames() + ", not '" + v + "'");
        } else if (arg == "--look") {
            const char* v = value();
            if (!findLook(v, look))
                refuse(std::string("--look must be ") + lookNames() + ", not '" + v + "'");
        } else {
            refuse("unknown option '" + arg + "'");
        }
    }
    readSettingsInto(layout, look);
    if (o.help) {
        const std::string path = settingsPath();
        std::fputs(usageText, stdout);
        std::string help = helpText;
        fillIn(help, "{layouts}", layoutNames());
        fillIn(help, "{layout}", keysByPlace() ? "the keyboard's own" : session.layout->name);
        fillIn(help, "{shapes}", shapesNamed());
        fillIn(help, "{settings}", path.empty() ? "nowhere" : path);
        std::fputs(help.c_str(), stdout);
        std::exit(std::fflush(stdout) == 0 ? 0 : 1);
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
