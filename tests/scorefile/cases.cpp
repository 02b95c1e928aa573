// The score file's table of cases and the runner every system shares (cases.h).
#include "scorefile/cases.h"

#include <cstdio>

#include "app/highscore.h"

namespace scorefile_cases {

namespace {

// Holds the tables of store and load cases and the loop that plays them through a system's two
// callbacks. For each case prepare sets up save.dat, the score file's own function runs on it, and
// held reads back what is there, so that both the result and the bytes on disk are checked.
// Mismatches gather in an Outcome and do not stop the run. The byte constants stand before the
// tables because the tables copy them during initialisation, which follows the order of
// definition.
const Bytes long5 = {1, 0, 0, 0, 9};
const Bytes longBetter = {0x50, 0xC3, 0, 0, 9};  // 50000 in its first four bytes
// Parentheses give ScoreFileMaxBytes + 1 copies of 0x7F, one byte over the limit; braces would
// make a list of two elements.
const Bytes oversize(ScoreFileMaxBytes + 1, 0x7F);

}  // namespace

Bytes score(int32_t v)
{
    // The unsigned cast keeps the bit pattern of a negative score, so -5 becomes 0xFFFFFFFB and is
    // stored as FB FF FF FF.
    const uint32_t u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

std::string hex(const Bytes& b)
{
    std::string s;
    char two[4];
    for (uint8_t x : b) {
        std::snprintf(two, sizeof two, "%02x ", x);
        s += two;
    }
    return s.empty() ? "(none)" : s;
}

// The two five-byte rows show which check comes first: long5 holds 1, which 100 beats, so the
// length is reported, while longBetter holds 50000, so the store is dropped with no reason given.
const std::vector<StoreCase> storeCases = {
    {"no file: created", Start::None, {}, score(100), "", true, score(100)},
    {"a worse score: replaced", Start::File, score(50), score(100), "", true, score(100)},
    {"a better score: left alone", Start::File, score(50000), score(100), "", true, score(50000)},
    {"the same score: left alone", Start::File, score(100), score(100), "", true, score(100)},
    {"a short file: replaced", Start::File, {7, 0}, score(100), "", true, score(100)},
    {"an empty file: replaced", Start::File, {}, score(100), "", true, score(100)},
    {"five bytes: never written", Start::File, long5, score(100), "save.dat is not a score file: 5 bytes",
     true, long5},
    {"five bytes, a better score first: kept quietly", Start::File, longBetter, score(100), "", true,
     longBetter},
    {"read-only: never written", Start::ReadOnly, score(50), score(100), "save.dat is read-only", true,
     score(50)},
    {"a directory", Start::Directory, {}, score(100), "save.dat is a directory", false, {}},
    {"a negative score beaten", Start::File, score(-5), score(1), "", true, score(1)},
    // More bytes than a score file ever holds: the caller's mistake, refused before the file is touched.
    {"more than a store writes: refused", Start::File, score(50), oversize,
     "could not write save.dat: Invalid argument", true, score(50)},
    {"more than a store writes, no file: none made",
     Start::None,
     {},
     oversize,
     "could not write save.dat: Invalid argument",
     false,
     {}},
};

const std::vector<LoadCase> loadCases = {
    {"no file", Start::None, {}, ScoreFileFault::Missing, {}},
    {"four bytes", Start::File, score(1234), ScoreFileFault::None, score(1234)},
    {"a short file", Start::File, {7, 0}, ScoreFileFault::None, {7, 0}},
    {"an empty file", Start::File, {}, ScoreFileFault::None, {}},
    {"a long file: its first four bytes",
     Start::File,
     {1, 2, 3, 4, 5, 6},
     ScoreFileFault::None,
     {1, 2, 3, 4}},
    {"read-only", Start::ReadOnly, score(77), ScoreFileFault::None, score(77)},
    {"a directory", Start::Directory, {}, ScoreFileFault::Directory, {}},
};

Outcome runCases(const System& system)
{
    Outcome out;
    auto check = [&out](bool ok, const std::string& what) {
        if (!ok) out.failures.push_back(what);
    };
    for (const StoreCase& c : storeCases) {
        if (!system.prepare(c.start, c.before)) {
            ++out.passedOver;
            continue;
        }
        ++out.run;
        const std::string name = std::string("store, ") + c.name;
        const ScoreFileResult r = writeScoreFile("save.dat", c.stored.data(), c.stored.size(), beatsStored);
        const std::string reason = storeFailureLine(r);
        check(reason == c.reason, name + ": reason '" + reason + "', not '" + c.reason + "'");
        Bytes after;
        const bool there = system.held(after);
        check(there == c.fileAfter, name + (there ? ": a file is there" : ": no file is there"));
        // Contents are compared only when a file is both expected and found; a wrong presence has
        // already been reported above.
        if (there && c.fileAfter)
            check(after == c.after, name + ": the file holds " + hex(after) + ", not " + hex(c.after));
    }
    for (const LoadCase& c : loadCases) {
        if (!system.prepare(c.start, c.before)) {
            ++out.passedOver;
            continue;
        }
        ++out.run;
        const std::string name = std::string("load, ") + c.name;
        uint8_t bytes[4] = {};
        const ScoreFileResult r = readScoreFile("save.dat", bytes, sizeof bytes);
        check(r.fault == c.fault, name + ": fault " + std::to_string(static_cast<int>(r.fault)));
        // Only the r.count bytes read are compared, so the short file must give 07 00 and not the
        // zeros that fill the rest of the buffer.
        if (r.fault == ScoreFileFault::None)
            check(Bytes(bytes, bytes + r.count) == c.read,
                  name + ": read " + hex(Bytes(bytes, bytes + r.count)));
        Bytes after;
        const bool there = system.held(after);
        // A load must leave the file as it was, including the bytes past the four it reads.
        check(!there || after == c.before, name + ": a load wrote " + hex(after));
    }
    // The last case starts from a directory, so this leaves none behind.
    system.prepare(Start::None, {});
    return out;
}

}  // namespace scorefile_cases
