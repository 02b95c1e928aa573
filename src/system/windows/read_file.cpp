// Opening a file to read on Windows: CreateFileW under the UTF-8 name's UTF-16 one, so that any name
// Windows allows opens, of any length, whatever the ANSI code page (which the C runtime's fopen would
// take the name in); the handle then becomes the C runtime's stream.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

#include "system/read_file.h"
#include "system/windows/wide_path.h"

std::FILE* openFileToRead(const char* path)
{
    std::wstring wide;
    if (!widePath(path, wide)) {
        errno = EILSEQ;
        return nullptr;
    }
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errnoOf(GetLastError());
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "rb");
    if (!f) _close(fd);
    return f;
}
