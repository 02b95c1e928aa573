// The score file's operations on Windows (score_store.h), from the documented Win32 calls: CreateFileW,
// LockFileEx over the whole file, ReadFile and WriteFile from its start.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <string>

#include "system/score_store.h"
#include "system/windows/wide_path.h"

namespace {

int lastErrno() { return errnoOf(GetLastError()); }

HANDLE handleOf(ScoreFileHandle file) { return reinterpret_cast<HANDLE>(file.system); }

ScoreFileKind kindOf(DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ScoreFileKind::Directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return ScoreFileKind::NotRegular;
    return ScoreFileKind::Regular;
}

bool toStart(HANDLE file)
{
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

int scoreFileLook(const char* name, ScoreFileLook& look)
{
    std::wstring wide;
    if (!widePath(name, wide)) return EILSEQ;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const int error = lastErrno();
        if (error != ENOENT) return error;
        look = {ScoreFileKind::Missing, false, 0};
        return 0;
    }
    look = {kindOf(attributes), (attributes & FILE_ATTRIBUTE_READONLY) == 0, 0};
    return 0;
}

// Every opener lets the others read and write (the lock keeps them apart) and take the file away: a
// store takes away a file it created and could not write. Another program that holds the file open
// sharing less (as antivirus, backup and sync tools do) shuts this open out: that is EBUSY, which the
// policy waits on.
int scoreFileOpen(const char* name, ScoreFileOpen how, ScoreFileHandle& file)
{
    std::wstring wide;
    if (!widePath(name, wide)) return EILSEQ;
    DWORD access = GENERIC_READ | GENERIC_WRITE;
    DWORD disposition = OPEN_EXISTING;
    if (how == ScoreFileOpen::Read) access = GENERIC_READ;
    if (how == ScoreFileOpen::Create) {
        access |= DELETE;
        disposition = CREATE_NEW;
    }
    const HANDLE opened =
        CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD why = GetLastError();
        return why == ERROR_SHARING_VIOLATION ? EBUSY : errnoOf(why);
    }
    file.system = reinterpret_cast<intptr_t>(opened);
    return 0;
}

// A console, a pipe or anything else not on a disk is no regular file.
int scoreFileStat(ScoreFileHandle file, ScoreFileLook& look)
{
    if (GetFileType(handleOf(file)) != FILE_TYPE_DISK) {
        look = {ScoreFileKind::NotRegular, false, 0};
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handleOf(file), &info)) return lastErrno();
    look = {kindOf(info.dwFileAttributes), (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0,
            (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
    return 0;
}

int scoreFileTryLock(ScoreFileHandle file, bool exclusive)
{
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    OVERLAPPED at{};
    if (LockFileEx(handleOf(file), flags, 0, MAXDWORD, MAXDWORD, &at)) return 0;
    const DWORD why = GetLastError();
    return why == ERROR_LOCK_VIOLATION || why == ERROR_IO_PENDING ? EBUSY : errnoOf(why);
}

void scoreFileNap(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

int scoreFileRead(ScoreFileHandle file, uint8_t* bytes, size_t size, size_t& count)
{
    count = 0;
    if (!toStart(handleOf(file))) return lastErrno();
    while (count < size) {
        DWORD got = 0;
        if (!ReadFile(handleOf(file), bytes + count, static_cast<DWORD>(size - count), &got, nullptr))
            return lastErrno();
        if (got == 0) break;
        count += got;
    }
    return 0;
}

int scoreFileWrite(ScoreFileHandle file, const uint8_t* bytes, size_t size, size_t& put)
{
    put = 0;
    if (!toStart(handleOf(file))) return lastErrno();
    DWORD written = 0;
    const bool wrote = WriteFile(handleOf(file), bytes, static_cast<DWORD>(size), &written, nullptr) != 0;
    put = written;
    return wrote ? 0 : lastErrno();
}

int scoreFileTruncate(ScoreFileHandle file, uint64_t length)
{
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFilePointerEx(handleOf(file), at, nullptr, FILE_BEGIN) || !SetEndOfFile(handleOf(file)))
        return lastErrno();
    return 0;
}

int scoreFileSync(ScoreFileHandle file) { return FlushFileBuffers(handleOf(file)) ? 0 : lastErrno(); }

// Marked to go when it is closed: the file this handle has open, whatever the name means by then. Only a
// file this store created is taken away, and its handle was opened to do so.
void scoreFileRemove(ScoreFileHandle file, const char*)
{
    FILE_DISPOSITION_INFO remove{};
    remove.DeleteFile = TRUE;
    SetFileInformationByHandle(handleOf(file), FileDispositionInfo, &remove, sizeof remove);
}

void scoreFileClose(ScoreFileHandle file)
{
    OVERLAPPED at{};
    UnlockFileEx(handleOf(file), 0, MAXDWORD, MAXDWORD, &at);
    CloseHandle(handleOf(file));
}
