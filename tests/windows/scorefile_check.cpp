// quendrax-scorefile-check.exe: the Windows score file's rules, one table of cases run under Wine in a
// directory of its own (the first argument): what a load reads, what a store leaves in the file and the
// reason it gives. Prints each case that goes wrong and ends with status 1 if any did.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/highscore.h"
#include "system/scorefile.h"

namespace {

using Bytes = std::vector<uint8_t>;

int failures = 0;

void check(bool ok, const std::string& what)
{
    if (ok) return;
    ++failures;
    std::printf("FAILED: %s\n", what.c_str());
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

const wchar_t fileName[] = L"save.dat";

void removeFile()
{
    SetFileAttributesW(fileName, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(fileName);
    RemoveDirectoryW(fileName);
}

void makeFile(const Bytes& bytes, bool readOnly)
{
    removeFile();
    const HANDLE f =
        CreateFileW(fileName, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    if (!bytes.empty()) WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(f);
    if (readOnly) SetFileAttributesW(fileName, FILE_ATTRIBUTE_READONLY);
}

// The file's bytes, or nothing when there is no file.
bool fileBytes(Bytes& out)
{
    out.clear();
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

Bytes score(int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

enum class Start { None, File, ReadOnly, Directory };

// save.dat as a case starts: none, a file holding before (read-only or not), or a directory.
void prepare(Start start, const Bytes& before)
{
    removeFile();
    if (start == Start::File || start == Start::ReadOnly) makeFile(before, start == Start::ReadOnly);
    if (start == Start::Directory) CreateDirectoryW(fileName, nullptr);
}

struct StoreCase {
    const char* name;
    Start start;
    Bytes before;
    int32_t stored;  // the score the store is asked to write
    const char*
        reason;  // the alert's line for the result, "" for a store that went through or was not needed
    bool fileAfter;
    Bytes after;
};

void runStore(const StoreCase& c)
{
    prepare(c.start, c.before);
    const Bytes bytes = score(c.stored);
    const ScoreFileResult r = writeScoreFile("save.dat", bytes.data(), bytes.size(), beatsStored);
    const std::string reason = storeFailureLine(r);
    check(reason == c.reason, std::string(c.name) + ": reason '" + reason + "', not '" + c.reason + "'");
    Bytes after;
    const bool there = c.start == Start::Directory ? false : fileBytes(after);
    check(there == c.fileAfter, std::string(c.name) + (there ? ": a file is there" : ": no file is there"));
    if (there && c.fileAfter)
        check(after == c.after,
              std::string(c.name) + ": the file holds " + hex(after) + ", not " + hex(c.after));
}

struct LoadCase {
    const char* name;
    Start start;
    Bytes before;
    ScoreFileFault fault;
    Bytes read;
};

void runLoad(const LoadCase& c)
{
    prepare(c.start, c.before);
    uint8_t bytes[4] = {};
    const ScoreFileResult r = readScoreFile("save.dat", bytes, sizeof bytes);
    check(r.fault == c.fault, std::string(c.name) + ": fault " + std::to_string(static_cast<int>(r.fault)));
    if (r.fault == ScoreFileFault::None)
        check(Bytes(bytes, bytes + r.count) == c.read,
              std::string(c.name) + ": read " + hex(Bytes(bytes, bytes + r.count)));
}

// Another opener holds the lock all through: both a load and a store find the file busy, and the store
// leaves the bytes as they were.
void runHeldLock()
{
    makeFile(score(50), false);
    const HANDLE holder =
        CreateFileW(fileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED at{};
    check(LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at) != 0,
          "held lock: the lock is taken");
    uint8_t bytes[4];
    check(readScoreFile("save.dat", bytes, sizeof bytes).fault == ScoreFileFault::Busy,
          "held lock: a load is busy");
    const Bytes better = score(1000);
    const ScoreFileResult r = writeScoreFile("save.dat", better.data(), better.size(), beatsStored);
    check(storeFailureLine(r) == "save.dat is in use by another game", "held lock: " + storeFailureLine(r));
    UnlockFileEx(holder, 0, MAXDWORD, MAXDWORD, &at);
    CloseHandle(holder);
    Bytes after;
    fileBytes(after);
    check(after == score(50), "held lock: the file holds " + hex(after));
}

// Another opener lets its lock go after a moment: the store waits for it and goes through.
DWORD WINAPI letGoSoon(void* file)
{
    Sleep(60);
    OVERLAPPED at{};
    UnlockFileEx(static_cast<HANDLE>(file), 0, MAXDWORD, MAXDWORD, &at);
    return 0;
}

void runLockLetGoSoon()
{
    makeFile(score(50), false);
    const HANDLE holder =
        CreateFileW(fileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED at{};
    check(LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at) != 0,
          "lock let go: the lock is taken");
    const HANDLE thread = CreateThread(nullptr, 0, letGoSoon, holder, 0, nullptr);
    const Bytes better = score(1000);
    const ScoreFileResult r = writeScoreFile("save.dat", better.data(), better.size(), beatsStored);
    check(r.fault == ScoreFileFault::None, "lock let go: " + storeFailureLine(r));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(holder);
    Bytes after;
    fileBytes(after);
    check(after == score(1000), "lock let go: the file holds " + hex(after));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !SetCurrentDirectoryA(argv[1])) {
        std::fprintf(stderr, "usage: quendrax-scorefile-check DIRECTORY\n");
        return 2;
    }
    const Bytes long5 = {1, 0, 0, 0, 9};
    const StoreCase stores[] = {
        {"no file: created", Start::None, {}, 100, "", true, score(100)},
        {"a worse score: replaced", Start::File, score(50), 100, "", true, score(100)},
        {"a better score: left alone", Start::File, score(50000), 100, "", true, score(50000)},
        {"the same score: left alone", Start::File, score(100), 100, "", true, score(100)},
        {"a short file: replaced", Start::File, {7, 0}, 100, "", true, score(100)},
        {"an empty file: replaced", Start::File, {}, 100, "", true, score(100)},
        {"five bytes: never written", Start::File, long5, 100, "save.dat is not a score file: 5 bytes", true,
         long5},
        {"read-only: never written", Start::ReadOnly, score(50), 100, "save.dat is read-only", true,
         score(50)},
        {"a directory", Start::Directory, {}, 100, "save.dat is a directory", false, {}},
        {"a negative score beaten", Start::File, score(-5), 1, "", true, score(1)},
    };
    for (const StoreCase& c : stores) runStore(c);
    const LoadCase loads[] = {
        {"no file", Start::None, {}, ScoreFileFault::Missing, {}},
        {"four bytes", Start::File, score(1234), ScoreFileFault::None, score(1234)},
        {"a long file: its first four bytes",
         Start::File,
         {1, 2, 3, 4, 5, 6},
         ScoreFileFault::None,
         {1, 2, 3, 4}},
        {"read-only", Start::ReadOnly, score(77), ScoreFileFault::None, score(77)},
        {"a directory", Start::Directory, {}, ScoreFileFault::Directory, {}},
    };
    for (const LoadCase& c : loads) runLoad(c);
    runHeldLock();
    runLockLetGoSoon();
    removeFile();
    if (failures) {
        std::printf("%d score-file cases went wrong\n", failures);
        return 1;
    }
    std::printf("the Windows score file keeps its rules: %zu stores, %zu loads, a lock held and one let go\n",
                sizeof stores / sizeof stores[0], sizeof loads / sizeof loads[0]);
    return 0;
}
