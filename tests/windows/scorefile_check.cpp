// quendrax-scorefile-check.exe: the Windows score file's rules under Wine, in a directory of its own (the
// first argument): the score file's table of cases (tests/scorefile/cases.h), then another opener's
// lock held all through and one let go soon. Prints each case that goes wrong and ends with status 1 if
// any did.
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

int failures = 0;

void check(bool ok, const std::string& what)
{
    if (ok) return;
    ++failures;
    std::printf("FAILED: %s\n", what.c_str());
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
    const scorefile_cases::Outcome table = scorefile_cases::runCases({prepare, fileBytes});
    for (const std::string& failure : table.failures) check(false, failure);
    check(table.passedOver == 0, "Windows has every start of the table");
    runHeldLock();
    runLockLetGoSoon();
    removeFile();
    if (failures) {
        std::printf("%d score-file cases went wrong\n", failures);
        return 1;
    }
    std::printf("the Windows score file keeps its rules: the table's %d cases, a lock held and one let go\n",
                table.run);
    return 0;
}
