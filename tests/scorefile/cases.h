// The score file's table of cases, defined once (cases.cpp) and run against every system's body: the
// POSIX one natively (tests/scorefile_cases_test.cpp), the Windows one under Wine
// (tests/windows/scorefile_check.cpp) and the page's under Node.js (tests/web/scorefile_check.cpp).
// Each runner says how its system makes a case's start and reads what the file holds after.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/scorefile.h"

namespace scorefile_cases {

using Bytes = std::vector<uint8_t>;

// "save.dat" as a case starts: no file, a file holding the case's bytes (read-only or not), or a
// directory.
enum class Start { None, File, ReadOnly, Directory };

struct StoreCase {
    const char* name;
    Start start;
    Bytes before;
    Bytes stored;        // the bytes the store is asked to write
    const char* reason;  // the alert's line for the result, "" for a store that went through or was kept
    bool fileAfter;      // a file is there afterwards (a directory is no file)
    Bytes after;
};

struct LoadCase {
    const char* name;
    Start start;
    Bytes before;
    ScoreFileFault fault;
    Bytes read;  // what a load of four bytes reads
};

extern const std::vector<StoreCase> storeCases;
extern const std::vector<LoadCase> loadCases;

// How a system's runner makes a start (false when the system has no such thing: the case is passed
// over) and reads the file afterwards (false when there is no file).
struct System {
    bool (*prepare)(Start start, const Bytes& before);
    bool (*held)(Bytes& bytes);
};

struct Outcome {
    std::vector<std::string> failures;  // one line for each thing that went wrong
    int run = 0;
    int passedOver = 0;
};

// Runs every case of both tables in the working directory.
Outcome runCases(const System& system);

// A score as a score file holds it, four bytes little-endian.
Bytes score(int32_t v);
// The bytes as hexadecimal pairs for a failure's line, "(none)" for none.
std::string hex(const Bytes& b);

}  // namespace scorefile_cases
