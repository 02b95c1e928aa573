// quendrax-hall: the hall of fame's server, and its moderation on the server's own machine.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hall/api.h"
#include "hall/names.h"

namespace {

// Printed after every refused command line and, ahead of helpText, by --help; an option added in
// main belongs in both texts.
const char usageText[] =
    "usage: quendrax-hall [--listen ADDR:PORT] [--database FILE|postgresql://...] [--page DIR]\n"
    "                     [--workers N] [--queue N] [--threads N] [--connections N] [--rate N]\n"
    "                     [--timeout S] [--proxy]\n"
    "       quendrax-hall [--database ...] remove ID\n"
    "       quendrax-hall [--database ...] rename ID NAME\n"
    "       quendrax-hall --help | --version\n";

// QUENDRAX_HALL_PAGE_DIR is a string literal set by the build and is joined to its neighbours at
// compile time. The other defaults are written out here by hand and must follow HallOptions.
const char helpText[] =
    "A hall of fame for QUENDRAX that replays every game it is sent and lists only those that play\n"
    "back to their recorded end.\n"
    "\n"
    "  --listen ADDR:PORT  where to listen (default 127.0.0.1:8080; port 0: any free port)\n"
    "  --database DB       a SQLite file (default hall.sqlite) or a postgresql://... address\n"
    "  --page DIR          the built page, served at / (default " QUENDRAX_HALL_PAGE_DIR ")\n"
    "  --workers N         games replayed at once (default: one a core)\n"
    "  --queue N           games waiting for a replay before the server answers 503 (default 64)\n"
    "  --threads N         requests answered at once (default 64)\n"
    "  --connections N     database connections held open (default 8)\n"
    "  --rate N            games one client may send in a minute, 0 for no limit (default 30)\n"
    "  --timeout S         seconds a client may stall a read or a write (default 10)\n"
    "  --proxy             behind a reverse proxy on this machine: the client is the last\n"
    "                      X-Forwarded-For address\n"
    "  remove ID           takes the game ID out of the hall\n"
    "  rename ID NAME      gives the game ID the player's name NAME\n";

// Ends the process with status 2, apart from the 1 of a failed operation. Being noreturn, it lets
// callers go on as if their check had passed. The message quotes arguments, so it is escaped
// before it reaches the terminal.
[[noreturn]] void refuseUsage(const std::string& why)
{
    std::fprintf(stderr, "quendrax-hall: %s\n%s", escapedForLog(why).c_str(), usageText);
    std::exit(2);
}

// A whole decimal number within [lo, hi].
long long number(const std::string& option, const std::string& text, long long lo, long long hi)
{
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // *end is nonzero when something follows the digits, as in "8080x"; an empty text would leave
    // it zero and is tested by itself. A value too large for long long comes back as the type's
    // maximum, which is above every hi passed in this file, so the range check refuses it without
    // reading errno.
    if (text.empty() || *end || text[0] == '-' || text[0] == '+' || v < lo || v > hi)
        refuseUsage(option + " must be " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" +
                    text + "'");
    return v;
}

// ADDR:PORT, the address in brackets for IPv6 ([::1]:8080).
void parseListen(const std::string& text, HallOptions& o)
{
    // The last colon separates the port, because an IPv6 address has colons of its own:
    // "[::1]:8080" splits into "[::1]" and "8080", and the host then loses its brackets. A colon
    // at position 0 is refused, so host is never empty when front() and back() are called.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) refuseUsage("--listen takes ADDR:PORT, not '" + text + "'");
    std::string host = text.substr(0, colon);
    if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    o.host = host;
    // The cast cannot lose anything, as number has already held the value to 0 through 65535; a
    // missing port, as in "localhost:", is refused there as well.
    o.port = static_cast<int>(number("--listen's port", text.substr(colon + 1), 0, 65535));
}

// remove ID / rename ID NAME on the store the options name.
int moderate(const HallOptions& o, const std::vector<std::string>& words)
{
    const bool remove = words[0] == "remove";
    if (words[0] != "remove" && words[0] != "rename") refuseUsage("unknown command '" + words[0] + "'");
    if (words.size() != (remove ? 2u : 3u)) refuseUsage(remove ? "remove takes ID" : "rename takes ID NAME");
    // Eighteen nines, the largest id the HTTP routes accept too.
    const int64_t id = number("ID", words[1], 1, 999999999999999999);
    std::string why;
    // A moderator's new name follows the same rules as a player's, so renaming cannot bring in a
    // name that a submission would be refused for.
    if (!remove && !checkName(words[2], why)) refuseUsage(why);
    Store store;
    // One connection is enough, since a single operation runs and the process then ends.
    if (!openStore(o.database, 1, store, why)) {
        std::fprintf(stderr, "quendrax-hall: %s: %s\n", escapedForLog(o.database).c_str(), why.c_str());
        return 1;
    }
    bool found = false;
    // remove and rename return false only for a failure of the store; an id that is not there is
    // reported through found and handled below, so the two cases get different messages.
    if (!(remove ? store.remove(id, found, why) : store.rename(id, words[2], found, why))) {
        std::fprintf(stderr, "quendrax-hall: %s\n", why.c_str());
        return 1;
    }
    if (!found) {
        std::fprintf(stderr, "quendrax-hall: no game %lld\n", static_cast<long long>(id));
        return 1;
    }
    std::printf("quendrax-hall: game %lld %s\n", static_cast<long long>(id), remove ? "removed" : "renamed");
    return 0;
}

}  // namespace

// Reads the options, then either moderates or serves. Options must come before the command,
// because everything after the first plain word belongs to it.
int main(int argc, char** argv)
{
    HallOptions o;
    // HallOptions itself defaults to no page; the program starts from the folder the build named,
    // and --page replaces it.
    o.page = QUENDRAX_HALL_PAGE_DIR;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i past the value it returns, so each option may call it only once. arg is a copy
        // made before that, so messages still name the option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) refuseUsage(arg + " needs a value");
            return argv[++i];
        };
        // Tested first, so that once a command has begun its words are not read as options: in
        // "rename 7 --proxy" the last word is taken as the name, and checkName then refuses it.
        // The comparison with 0 in the two lines below gives status 0 when the text was printed
        // and 1 when printf failed.
        if (!words.empty()) words.push_back(arg);
        else if (arg == "--help") return std::printf("%s\n%s", usageText, helpText) < 0;
        else if (arg == "--version") return std::printf("quendrax-hall " QUENDRAX_VERSION "\n") < 0;
        else if (arg == "--listen") parseListen(value(), o);
        else if (arg == "--database") o.database = value();
        else if (arg == "--page") o.page = value();
        else if (arg == "--workers") o.workers = static_cast<size_t>(number(arg, value(), 1, 1024));
        else if (arg == "--queue") o.queue = static_cast<size_t>(number(arg, value(), 1, 100000));
        else if (arg == "--threads") o.threads = static_cast<size_t>(number(arg, value(), 1, 4096));
        else if (arg == "--connections") o.connections = static_cast<size_t>(number(arg, value(), 1, 1024));
        else if (arg == "--rate") o.rate = static_cast<int>(number(arg, value(), 0, 1000000));
        else if (arg == "--timeout") o.timeout = static_cast<int>(number(arg, value(), 1, 3600));
        else if (arg == "--proxy") o.proxy = true;
        else if (arg.rfind("--", 0) == 0) refuseUsage("unknown option '" + arg + "'");
        else words.push_back(arg);
    }
    // With no command word left over the program is the server, and its status is whatever runHall
    // returns.
    if (!words.empty()) return moderate(o, words);
    return runHall(o);
}
