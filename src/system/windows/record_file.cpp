// The record file on Windows: one handle, written at offsets from the start, and the console's
// control events (Ctrl-C, Ctrl-Break, the window closed) caught ahead of the console's own handler.
#include "system/record_file.h"

#include <windows.h>

#include <cstring>

#include "system/held_file_wait.h"
#include "system/windows/wide_path.h"

namespace {

struct RecordFile {
    HANDLE handle = INVALID_HANDLE_VALUE;  // openRecordFile
    ULONGLONG written = 0;                 // beginRecordFile, appendRecordFile: the new text's length so far
    void (*save)() = nullptr;              // catchEndingSignals
};

RecordFile file;

// Control handlers run last registered first: this one, added after the console's, saves and then
// lets the console's handler give the console back and end the game.
BOOL WINAPI onControl(DWORD)
{
    if (file.save) file.save();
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

}  // namespace

bool openRecordFile(const char* path, const char* text, size_t textLength, std::string& why)
{
    // The path as the player typed it, in UTF-8; a path that is not UTF-8 is refused, never guessed at.
    std::wstring wide;
    if (!widePath(path, wide)) {
        why = "the file name is not UTF-8";
        return false;
    }
    // Another program holding the file open sharing it too little (as antivirus, backup and sync tools
    // do for a moment) is waited for, as the score file waits.
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int tries = 1;; ++tries) {
        handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
        if (tries >= HeldFileTries) {
            why = "it is in use by another program";
            return false;
        }
        Sleep(HeldFileNapMs);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        why = errorText(GetLastError());
        return false;
    }
    // A file that opens may still take nothing (a full disk): found out now, before the game starts.
    file.handle = handle;
    beginRecordFile();
    appendRecordFile(text, textLength);
    if (file.written != textLength) {
        why = errorText(GetLastError());
        CloseHandle(handle);
        file.handle = INVALID_HANDLE_VALUE;
        return false;
    }
    return true;
}

void beginRecordFile() { file.written = 0; }

void appendRecordFile(const char* text, size_t length)
{
    if (file.handle == INVALID_HANDLE_VALUE) return;
    while (length > 0) {
        OVERLAPPED at;
        std::memset(&at, 0, sizeof at);
        at.Offset = static_cast<DWORD>(file.written & 0xffffffffu);
        at.OffsetHigh = static_cast<DWORD>(file.written >> 32);
        DWORD n = 0;
        const DWORD piece = length > 0x10000000u ? 0x10000000u : static_cast<DWORD>(length);
        if (!WriteFile(file.handle, text, piece, &n, &at) || n == 0) return;
        text += n;
        length -= n;
        file.written += n;
    }
}

void endRecordFile()
{
    // A failed cut leaves a longer file that the next write may still mend; nothing to tell the player.
    if (file.handle == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(file.written);
    if (SetFilePointerEx(file.handle, end, nullptr, FILE_BEGIN)) SetEndOfFile(file.handle);
}

void catchEndingSignals(void (*save)())
{
    file.save = save;
    SetConsoleCtrlHandler(onControl, TRUE);
}
