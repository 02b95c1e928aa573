// The score file on Windows: a small file read under a shared lock, or rewritten in place under an
// exclusive one only with a score that beats the one it holds, each failure told with its cause.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "system/scorefile.h"

namespace {

// A lock held by another game is let go within a few milliseconds (its store is four bytes): tries
// 10 ms apart for 200 ms see it let go, and a lock held longer than that is not waited for.
constexpr int LockTries = 20;
constexpr DWORD LockNapMs = 10;
// Longer than any score file: enough of a foreign file to tell its length.
constexpr size_t MaxScoreBytes = 16;

ScoreFileResult outcome(ScoreFileFault fault, int error = 0, size_t count = 0, uint64_t length = 0)
{
    return {fault, error, count, length};
}

// The system's error in the numbering of errno, whose words in English the alert shows.
int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
    }
}

int lastErrno() { return errnoOf(GetLastError()); }

// The name in UTF-16; false when it does not convert.
bool wideName(const char* name, wchar_t (&out)[MAX_PATH])
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, out, MAX_PATH) > 0;
}

// What the name is before it is opened: a fault where it is no file the game can use, None otherwise
// (Missing for nothing there). attributes gets its attributes.
ScoreFileFault lookAt(const wchar_t* name, DWORD& attributes, int& error)
{
    attributes = GetFileAttributesW(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD why = GetLastError();
        if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) return ScoreFileFault::Missing;
        error = errnoOf(why);
        return ScoreFileFault::OpenFailed;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ScoreFileFault::Directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return ScoreFileFault::NotRegular;
    return ScoreFileFault::None;
}

// The lock on the whole file, waited for a moment while another game holds it.
ScoreFileFault lockWhole(HANDLE file, bool exclusive, int& error)
{
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    for (int tries = 1;; ++tries) {
        OVERLAPPED at{};
        if (LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &at)) return ScoreFileFault::None;
        const DWORD why = GetLastError();
        if (why != ERROR_LOCK_VIOLATION && why != ERROR_IO_PENDING) {
            error = errnoOf(why);
            return ScoreFileFault::OpenFailed;
        }
        if (tries >= LockTries) return ScoreFileFault::Busy;
        Sleep(LockNapMs);
    }
}

void unlockWhole(HANDLE file)
{
    OVERLAPPED at{};
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &at);
}

// Reads up to size bytes from the file's start; false on a failed read.
bool readStart(HANDLE file, uint8_t* bytes, size_t size, size_t& count)
{
    count = 0;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
    while (count < size) {
        DWORD got = 0;
        if (!ReadFile(file, bytes + count, static_cast<DWORD>(size - count), &got, nullptr)) return false;
        if (got == 0) break;
        count += got;
    }
    return true;
}

// Writes the bytes over the file's start and sets its length to length; false on any failure.
bool writeStart(HANDLE file, const uint8_t* bytes, size_t size, size_t length, int& error)
{
    LARGE_INTEGER at{};
    DWORD put = 0;
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
        !WriteFile(file, bytes, static_cast<DWORD>(size), &put, nullptr)) {
        error = lastErrno();
        return false;
    }
    if (put != size) {
        error = 0;  // stopped short without a reason
        return false;
    }
    at.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !SetEndOfFile(file) || !FlushFileBuffers(file)) {
        error = lastErrno();
        return false;
    }
    return true;
}

}  // namespace

ScoreFileResult readScoreFile(const char* name, uint8_t* bytes, size_t size)
{
    wchar_t wide[MAX_PATH];
    if (!wideName(name, wide)) return outcome(ScoreFileFault::OpenFailed, ENAMETOOLONG);
    DWORD attributes = 0;
    int error = 0;
    const ScoreFileFault seen = lookAt(wide, attributes, error);
    if (seen != ScoreFileFault::None) return outcome(seen, error);
    const HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return outcome(ScoreFileFault::OpenFailed, lastErrno());
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return outcome(ScoreFileFault::NotRegular);
    }
    const ScoreFileFault locked = lockWhole(file, false, error);
    if (locked != ScoreFileFault::None) {
        CloseHandle(file);
        return outcome(locked, error);
    }
    size_t count = 0;
    const bool read = readStart(file, bytes, size, count);
    const int readError = read ? 0 : lastErrno();
    unlockWhole(file);
    CloseHandle(file);
    if (!read) return outcome(ScoreFileFault::ReadFailed, readError);
    return outcome(ScoreFileFault::None, 0, count);
}

ScoreFileResult writeScoreFile(const char* name, const uint8_t* bytes, size_t size,
                               ScoreFileReplaces replaces)
{
    wchar_t wide[MAX_PATH];
    if (!wideName(name, wide)) return outcome(ScoreFileFault::CreateFailed, ENAMETOOLONG);
    if (size > MaxScoreBytes) return outcome(ScoreFileFault::WriteFailed, EINVAL);
    DWORD attributes = 0;
    int error = 0;
    const ScoreFileFault seen = lookAt(wide, attributes, error);
    if (seen != ScoreFileFault::None && seen != ScoreFileFault::Missing) return outcome(seen, error);
    if (seen == ScoreFileFault::None && (attributes & FILE_ATTRIBUTE_READONLY))
        return outcome(ScoreFileFault::ReadOnly);
    const HANDLE file = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return outcome(seen == ScoreFileFault::Missing ? ScoreFileFault::CreateFailed
                                                       : ScoreFileFault::OpenFailed,
                       lastErrno());
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    // A file this store made is taken away again when the store does not go through.
    auto fail = [&](ScoreFileResult result) {
        CloseHandle(file);
        if (created) DeleteFileW(wide);
        return result;
    };
    if (GetFileType(file) != FILE_TYPE_DISK) return fail(outcome(ScoreFileFault::NotRegular));
    const ScoreFileFault locked = lockWhole(file, true, error);
    if (locked != ScoreFileFault::None) return fail(outcome(locked, error));
    auto failLocked = [&](ScoreFileResult result) {
        unlockWhole(file);
        return fail(result);
    };
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(file, &length)) return failLocked(outcome(ScoreFileFault::ReadFailed, lastErrno()));
    uint8_t old[MaxScoreBytes];
    size_t oldCount = 0;
    if (!readStart(file, old, size, oldCount))
        return failLocked(outcome(ScoreFileFault::ReadFailed, lastErrno()));
    // What the file holds now, under the lock, decides: a score stored meanwhile by another game that is
    // as good or better stays, and nothing is written.
    if (!replaces(old, oldCount, bytes, size)) {
        unlockWhole(file);
        CloseHandle(file);
        return outcome(ScoreFileFault::Kept);
    }
    // Longer than a score: another program's file, never written.
    const uint64_t fileLength = static_cast<uint64_t>(length.QuadPart);
    if (fileLength > size) return failLocked(outcome(ScoreFileFault::TooLong, 0, 0, fileLength));
    if (!writeStart(file, bytes, size, size, error)) {
        // Whole or not at all: every byte it overwrote, and the old length, put back.
        int ignored = 0;
        writeStart(file, old, oldCount, oldCount, ignored);
        return failLocked(outcome(ScoreFileFault::WriteFailed, error));
    }
    unlockWhole(file);
    CloseHandle(file);
    return outcome(ScoreFileFault::None);
}
