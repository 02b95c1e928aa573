// The record file on Windows. The target is checked before anything is opened for writing, and held by
// a lock file beside it ("NAME.lock", opened for no one else and deleted when closed, so a game that
// dies leaves nothing that stops the next); each save writes "NAME.tmp" and moves it over the target.
// The console's control events (Ctrl-C, Ctrl-Break, the window closed) are caught ahead of the
// console's own handler, on a thread of their own: their save and the game's take turns.
#include "system/record_file.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "system/held_file_wait.h"
#include "system/windows/wide_path.h"

namespace {

struct RecordFile {
    bool open = false;                     // openRecordFile, closeRecordFile
    std::wstring target;                   // openRecordFile
    std::wstring temporary;                // openRecordFile: beside it, written whole before each move
    HANDLE lock = INVALID_HANDLE_VALUE;    // openRecordFile: the lock file; closeRecordFile
    HANDLE handle = INVALID_HANDLE_VALUE;  // beginRecordFile, endRecordFile: the temporary file
    DWORD error = 0;                       // beginRecordFile, appendRecordFile: this save's first failure
    bool saving = false;                   // beginRecordFile, endRecordFile: the turn is this save's
    void (*save)() = nullptr;              // catchEndingSignals
};

RecordFile file;
// Held from begin to end and by the close: one at a time, whichever thread (the game's or the control
// handler's) runs it.
SRWLOCK turn = SRWLOCK_INIT;

// Control handlers run last registered first: this one, added after the console's, saves and then
// lets the console's handler give the console back and end the game. A save of the game's thread
// under way is waited for, and the process ends before that thread saves again.
BOOL WINAPI onControl(DWORD)
{
    if (file.save) file.save();
    closeRecordFile();
    return FALSE;
}

// The system's words for an error, in English where the system has them.
std::string errorText(DWORD error)
{
    char text[256];
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                   MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
    std::string why(text, n);
    while (!why.empty() &&
           (why.back() == '\n' || why.back() == '\r' || why.back() == ' ' || why.back() == '.'))
        why.pop_back();
    if (why.empty()) why = "error " + std::to_string(error);
    return why;
}

bool refuse(std::string& why, const std::string& reason)
{
    why = reason;
    return false;
}

// The file's identity, for telling whether two names are one file.
bool identity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info)
{
    const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

// Whether the two names are one file: the same file where both exist, else the same full name (a
// score file not made yet would be made where the recording is).
bool sameFile(const std::wstring& a, const std::wstring& b)
{
    BY_HANDLE_FILE_INFORMATION ia, ib;
    const bool haveA = identity(a, ia), haveB = identity(b, ib);
    if (haveA && haveB)
        return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
               ia.nFileIndexLow == ib.nFileIndexLow;
    if (haveA || haveB) return false;
    const std::wstring fullA = fullPath(a), fullB = fullPath(b);
    return !fullA.empty() && !fullB.empty() && lstrcmpiW(fullA.c_str(), fullB.c_str()) == 0;
}

// Whether a file stands at the target, and up to 64 bytes from its start; false when it is no plain
// file on a disk (a device name such as NUL or COM1, a pipe) or cannot be looked at.
// Another program holding it open sharing nothing (as antivirus, backup and sync tools do for a
// moment) is waited for, as the score file waits.
bool readStart(RecordFileFound& found, std::string& why)
{
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int tries = 1;; ++tries) {
        h = CreateFileW(file.target.c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
        if (tries >= HeldFileTries) return refuse(why, recordFileErrorText(ERROR_SHARING_VIOLATION));
        Sleep(HeldFileNapMs);
    }
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || refuse(why, errorText(error));
    }
    found.exists = true;
    bool ok = GetFileType(h) == FILE_TYPE_DISK;
    if (!ok) why = "not a regular file (a device or a pipe)";
    char start[64];
    DWORD n = 0;
    if (ok && ReadFile(h, start, sizeof start, &n, nullptr)) found.start.assign(start, n);
    CloseHandle(h);
    return ok;
}

// Moves the temporary file over the target. A target another program holds open (as antivirus, backup
// and sync tools do for a moment) cannot be replaced: that is waited for as the score file waits, and
// then told as a sharing violation. Windows says access denied for some holds, as for a read-only
// target, which is no hold and is not waited for.
bool replaceTarget()
{
    for (int tries = 1;; ++tries) {
        if (MoveFileExW(file.temporary.c_str(), file.target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(file.target.c_str());
        const bool held = error == ERROR_SHARING_VIOLATION ||
                          (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                           !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)));
        if (!held) return false;
        if (tries >= HeldFileTries) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return false;
        }
        Sleep(HeldFileNapMs);
    }
}

// The turn taken for a save; false, with nothing taken, once the file is given up.
bool takeTurn()
{
    AcquireSRWLockExclusive(&turn);
    if (file.open) return true;
    ReleaseSRWLockExclusive(&turn);
    return false;
}

}  // namespace

bool openRecordFile(const char* path, const char* other, RecordFileFound& found, std::string& why)
{
    found = RecordFileFound{};
    std::wstring otherPath;
    if (!widePath(path, file.target) || (other && !widePath(other, otherPath)))
        return refuse(why, "the file name is not UTF-8");
    const DWORD attributes = GetFileAttributesW(file.target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return refuse(why, "not a regular file (a directory)");
    if (!readStart(found, why)) return false;
    if (other && sameFile(file.target, otherPath)) return refuse(why, "it is the score file");
    file.temporary = file.target + L".tmp";
    const std::wstring lockName = file.target + L".lock";
    file.lock = CreateFileW(lockName.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file.lock == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) {
            // Access denied for a lock file that exists is one being deleted by a game that ends, or
            // a folder that takes nothing: which, the folder's own answer tells.
            if (error == ERROR_SHARING_VIOLATION ||
                GetFileAttributesW(lockName.c_str()) != INVALID_FILE_ATTRIBUTES)
                return refuse(why, "another game is recording into it");
        }
        return refuse(why, errorText(error));
    }
    file.open = true;
    static bool closedAtExit = false;
    if (!closedAtExit) std::atexit(closeRecordFile);
    closedAtExit = true;
    return true;
}

bool probeRecordFile(const char* text, size_t length, std::string& why)
{
    if (!file.open) return refuse(why, "no record file");
    beginRecordFile();
    appendRecordFile(text, length);
    // As endRecordFile, without the move: the target stays as it is until the game has begun.
    if (!file.saving) return refuse(why, "no record file");
    if (file.handle != INVALID_HANDLE_VALUE) CloseHandle(file.handle);
    file.handle = INVALID_HANDLE_VALUE;
    DeleteFileW(file.temporary.c_str());
    const DWORD error = file.error;
    file.saving = false;
    ReleaseSRWLockExclusive(&turn);
    if (error == 0) return true;
    why = errorText(error);
    return false;
}

void beginRecordFile()
{
    if (!takeTurn()) return;
    file.saving = true;
    file.error = 0;
    file.handle = CreateFileW(file.temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.handle == INVALID_HANDLE_VALUE) file.error = GetLastError();
}

void appendRecordFile(const char* text, size_t length)
{
    if (!file.saving || file.handle == INVALID_HANDLE_VALUE || file.error != 0) return;
    while (length > 0) {
        DWORD n = 0;
        const DWORD piece = length > 0x10000000u ? 0x10000000u : static_cast<DWORD>(length);
        if (!WriteFile(file.handle, text, piece, &n, nullptr) || n == 0) {
            // A write that takes nothing without saying why has found no room.
            file.error = GetLastError() != 0 ? GetLastError() : ERROR_DISK_FULL;
            return;
        }
        text += n;
        length -= n;
    }
}

int endRecordFile()
{
    if (!file.saving) return 0;
    if (file.handle != INVALID_HANDLE_VALUE && !CloseHandle(file.handle) && file.error == 0)
        file.error = GetLastError();
    file.handle = INVALID_HANDLE_VALUE;
    if (file.error == 0 && !replaceTarget()) file.error = GetLastError();
    if (file.error != 0) DeleteFileW(file.temporary.c_str());
    const int error = static_cast<int>(file.error);
    file.saving = false;
    ReleaseSRWLockExclusive(&turn);
    return error;
}

std::string recordFileErrorText(int error)
{
    if (error == ERROR_SHARING_VIOLATION) return "it is in use by another program";
    return errorText(static_cast<DWORD>(error));
}

void closeRecordFile()
{
    if (!takeTurn()) return;
    file.open = false;
    DeleteFileW(file.temporary.c_str());
    CloseHandle(file.lock);  // deleted as it closes
    file.lock = INVALID_HANDLE_VALUE;
    ReleaseSRWLockExclusive(&turn);
}

void catchEndingSignals(void (*save)())
{
    file.save = save;
    SetConsoleCtrlHandler(onControl, TRUE);
}
