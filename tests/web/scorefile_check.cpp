// quendrax-scorefile-check.js: the page's score file under Node.js, built by Emscripten with the page's
// own storage calls (web/quendrax_page.js) over a local storage of the test's own
// (tests/web/local_storage.js): the score file's table of cases (tests/scorefile/cases.h), then a
// storage that is full and one out of reach. Prints each case that goes wrong and ends with status 1 if
// any did.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/highscore.h"
#include "scorefile/cases.h"
#include "system/scorefile.h"

namespace {

using scorefile_cases::Bytes;
using scorefile_cases::Start;

// The page's item for save.dat, as two hexadecimal digits a byte, or none.
EM_JS(void, setStored, (int present, const char* hex), {
    var items = quendraxTestStorage.items;
    if (present) items.set("quendrax/save.dat", UTF8ToString(hex));
    else items.delete("quendrax/save.dat");
});
// The item's text into out (room bytes), -1 when there is none.
EM_JS(int, storedHex, (char* out, int room), {
    var items = quendraxTestStorage.items;
    if (!items.has("quendrax/save.dat")) return -1;
    var value = items.get("quendrax/save.dat");
    stringToUTF8(value, out, room);
    return value.length;
});
EM_JS(void, setStorage, (int full, int unreachable), {
    quendraxTestStorage.full = !!full;
    quendraxTestStorage.unreachable = !!unreachable;
});

int failures = 0;

void check(bool ok, const std::string& what)
{
    if (ok) return;
    ++failures;
    std::printf("FAILED: %s\n", what.c_str());
}

// A page has files only: no read-only mark, no directories.
bool prepare(Start start, const Bytes& before)
{
    setStored(false, "");
    if (start == Start::ReadOnly || start == Start::Directory) return false;
    if (start == Start::File) {
        // An empty file is an empty item, which is there all the same.
        std::string hex;
        char two[3];
        for (uint8_t b : before) {
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        setStored(true, hex.c_str());
    }
    return true;
}

bool held(Bytes& bytes)
{
    bytes.clear();
    char text[256];
    const int length = storedHex(text, sizeof text);
    if (length < 0) return false;
    for (int i = 0; i + 1 < length; i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
    return true;
}

// A store on a full storage, or one out of reach, says so; what was stored stays as it was.
void runStorageRefuses()
{
    struct Case {
        const char* name;
        bool full, unreachable, present;
        const char* reason;
    } cases[] = {
        {"full, no item", true, false, false, "could not write save.dat: No space left on device"},
        {"full, a worse score", true, false, true, "could not write save.dat: No space left on device"},
        {"out of reach", false, true, false, "could not create save.dat: Permission denied"},
    };
    const Bytes worse = {50, 0, 0, 0}, better = {100, 0, 0, 0};
    for (const Case& c : cases) {
        prepare(c.present ? Start::File : Start::None, worse);
        setStorage(c.full, c.unreachable);
        const std::string reason =
            storeFailureLine(writeScoreFile("save.dat", better.data(), better.size(), beatsStored));
        setStorage(false, false);
        check(reason == c.reason, std::string(c.name) + ": reason '" + reason + "', not '" + c.reason + "'");
        Bytes after;
        const bool there = held(after);
        check(there == c.present && (!there || after == worse), std::string(c.name) + ": the item changed");
    }
}

}  // namespace

int main()
{
    const scorefile_cases::Outcome table = scorefile_cases::runCases({prepare, held});
    for (const std::string& failure : table.failures) check(false, failure);
    runStorageRefuses();
    if (failures) {
        std::printf("%d score-file cases went wrong\n", failures);
        return 1;
    }
    std::printf("the page's score file keeps its rules: the table's %d cases (%d passed over: no read-only "
                "mark or directory in a page), a full storage and one out of reach\n",
                table.run, table.passedOver);
    return 0;
}
