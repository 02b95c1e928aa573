// quendrax-scorefile-check.exe: the Windows score file's rules under Wine, in a directory of its own (the
// first argument): the score file's table of cases (tests/scorefile/cases.h), then another opener's
// lock and another program's open sharing nothing, each held all through and let go soon, and a path
// past MAX_PATH. Prints each case that goes wrong and ends with status 1 if any did. With
// "load-and-store" after the directory: one load and one store, each said in a line.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/highscore.h"
#include "scorefile/cases.h"
#include "system/scorefile.h"

namespace {

using scorefile_cases::Bytes;
using scorefile_cases::hex;
using scorefile_cases::score;
using scorefile_cases::Start;

// Grows by one for each failed check, and main turns any value above zero into exit status 1.
int failures = 0;

// A failure is printed and counted but does not stop the run, so the later checks and cases still
// report.
void check(bool ok, const std::string& what)
{
    if (ok) return;
    ++failures;
    std::printf("FAILED: %s\n", what.c_str());
}

// Relative, so it depends on the current directory main sets first. The functions under test get
// the same name as a narrow string, and the two must stay equal.
const wchar_t fileName[] = L"save.dat";

// Clears whatever a case left under the name. The attribute goes first because DeleteFileW refuses
// a read-only file; RemoveDirectoryW covers the directory case. Calls that don't fit what is there
// simply fail, and their results are ignored.
void removeFile()
{
    SetFileAttributesW(fileName, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(fileName);
    RemoveDirectoryW(fileName);
}

void makeFile(const Bytes& bytes, bool readOnly)
{
    // CREATE_NEW below fails if the name is still taken.
    removeFile();
    const HANDLE f =
        CreateFileW(fileName, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    // With no bytes the write is skipped and a file of length zero remains.
    if (!bytes.empty()) WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(f);
    if (readOnly) SetFileAttributesW(fileName, FILE_ATTRIBUTE_READONLY);
}

// The file's bytes, or nothing when there is no file (a directory is none).
bool fileBytes(Bytes& out)
{
    out.clear();
    const DWORD attributes = GetFileAttributesW(fileName);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    const HANDLE f = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    uint8_t buffer[256];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0)
        out.insert(out.end(), buffer, buffer + got);
    CloseHandle(f);
    return true;
}

// save.dat as a case of the table starts: Windows has every start.
bool prepare(Start start, const Bytes& before)
{
    removeFile();
    if (start == Start::File || start == Start::ReadOnly) makeFile(before, start == Start::ReadOnly);
    if (start == Start::Directory) CreateDirectoryW(fileName, nullptr);
    return true;
}

// Another opener's hold on save.dat: its lock, or its open sharing nothing (as antivirus, backup and
// sync tools hold a file), with the fault a load and a store meet while it lasts and the store's line.
struct Hold {
    const char* name;
    bool lock;  // an exclusive lock on a handle that shares reading and writing; else an open sharing nothing
    ScoreFileFault fault;
    const char* line;
};

const Hold holds[] = {
    {"held lock", true, ScoreFileFault::Busy, "save.dat is in use by another game"},
    {"held open", false, ScoreFileFault::HeldOpen, "save.dat is in use by another program"},
};

HANDLE takeHold(const Hold& hold)
{
    const DWORD sharing = hold.lock ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    const HANDLE holder = CreateFileW(fileName, GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    check(holder != INVALID_HANDLE_VALUE, std::string(hold.name) + ": the file is opened");
    OVERLAPPED at{};
    if (hold.lock)
        check(LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at) != 0,
              std::string(hold.name) + ": the lock is taken");
    return holder;
}

// Lets the hold go: the lock and the handle.
void letGo(HANDLE holder)
{
    OVERLAPPED at{};
    UnlockFileEx(holder, 0, MAXDWORD, MAXDWORD, &at);
    CloseHandle(holder);
}

void checkFileHolds(const Hold& hold, const Bytes& want)
{
    Bytes after;
    fileBytes(after);
    check(after == want, std::string(hold.name) + ": the file holds " + hex(after));
}

// The hold kept all through: a load and a store meet it, and the store leaves the bytes as they were.
void runHeldAllThrough(const Hold& hold)
{
    makeFile(score(50), false);
    const HANDLE holder = takeHold(hold);
    uint8_t bytes[4];
    check(readScoreFile("save.dat", bytes, sizeof bytes).fault == hold.fault,
          std::string(hold.name) + ": a load meets it");
    const Bytes better = score(1000);
    const ScoreFileResult r = writeScoreFile("save.dat", better.data(), better.size(), beatsStored);
    check(storeFailureLine(r) == hold.line, std::string(hold.name) + ": " + storeFailureLine(r));
    letGo(holder);
    checkFileHolds(hold, score(50));
}

DWORD WINAPI letGoSoon(void* holder)
{
    Sleep(60);
    letGo(static_cast<HANDLE>(holder));
    return 0;
}

// The hold let go after a moment: the store waits for it and goes through.
void runLetGoSoon(const Hold& hold)
{
    makeFile(score(50), false);
    const HANDLE holder = takeHold(hold);
    const HANDLE thread = CreateThread(nullptr, 0, letGoSoon, holder, 0, nullptr);
    const Bytes better = score(1000);
    const ScoreFileResult r = writeScoreFile("save.dat", better.data(), better.size(), beatsStored);
    check(r.fault == ScoreFileFault::None, std::string(hold.name) + ", let go soon: " + storeFailureLine(r));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    checkFileHolds(hold, score(1000));
}

// The long form of an ASCII name in the working directory, for the test's own calls.
std::wstring longForm(const std::string& name)
{
    const std::wstring wide(name.begin(), name.end());
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    full.resize(GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr));
    return L"\\\\?\\" + full;
}

// save.dat under a relative path far past MAX_PATH characters: a store and a load find it.
void runLongPath()
{
    std::string path = "long";
    CreateDirectoryW(longForm(path).c_str(), nullptr);
    for (int i = 0; i < 8; ++i) {
        path += "\\a-folder-with-a-long-name-" + std::to_string(i) + "-xxxxxxxxxxxxxxxxxxxx";
        CreateDirectoryW(longForm(path).c_str(), nullptr);
    }
    path += "\\save.dat";
    DeleteFileW(longForm(path).c_str());
    const Bytes stored = score(777);
    const ScoreFileResult r = writeScoreFile(path.c_str(), stored.data(), stored.size(), beatsStored);
    check(r.fault == ScoreFileFault::None,
          "a long path (" + std::to_string(path.size()) + " characters): " + storeFailureLine(r));
    uint8_t bytes[4] = {};
    const ScoreFileResult loaded = readScoreFile(path.c_str(), bytes, sizeof bytes);
    check(loaded.fault == ScoreFileFault::None && Bytes(bytes, bytes + 4) == stored,
          "a long path: the load reads " + hex(Bytes(bytes, bytes + loaded.count)));
    DeleteFileW(longForm(path).c_str());
}

// For the test of other programs' holds (tests/windows/test_held.py): one load and one store of a
// better score, each result as a line, "loaded N" and "stored", or the alert's line.
int loadAndStore()
{
    uint8_t bytes[4] = {};
    const ScoreFileResult loaded = readScoreFile("save.dat", bytes, sizeof bytes);
    if (loaded.fault == ScoreFileFault::None)
        std::printf("loaded %u\n",
                    bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<unsigned>(bytes[3]) << 24);
    else std::printf("%s\n", storeFailureLine(loaded).c_str());
    const Bytes better = score(1000);
    const ScoreFileResult stored = writeScoreFile("save.dat", better.data(), better.size(), beatsStored);
    std::printf("%s\n", stored.fault == ScoreFileFault::None ? "stored" : storeFailureLine(stored).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool once = argc == 3 && std::string(argv[2]) == "load-and-store";
    if ((argc != 2 && !once) || !SetCurrentDirectoryA(argv[1])) {
        std::fprintf(stderr, "usage: quendrax-scorefile-check DIRECTORY [load-and-store]\n");
        return 2;
    }
    if (once) return loadAndStore();
    const scorefile_cases::Outcome table = scorefile_cases::runCases({prepare, fileBytes});
    for (const std::string& failure : table.failures) check(false, failure);
    check(table.passedOver == 0, "Windows has every start of the table");
    for (const Hold& hold : holds) {
        runHeldAllThrough(hold);
        runLetGoSoon(hold);
    }
    runLongPath();
    removeFile();
    if (failures) {
        std::printf("%d score-file cases went wrong\n", failures);
        return 1;
    }
    std::printf(
        "the Windows score file keeps its rules: the table's %d cases, a lock and an open held and let "
        "go, a long path\n",
        table.run);
    return 0;
}
