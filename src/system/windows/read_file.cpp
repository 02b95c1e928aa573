// Opening a file to read on Windows: the UTF-8 name as the UTF-16 one Windows keeps, so that any name
// it allows opens, whatever the ANSI code page (which the C runtime's fopen would take the name in).
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "system/read_file.h"

std::FILE* openFileToRead(const char* path)
{
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 0) {
        errno = EILSEQ;
        return nullptr;
    }
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length);
    return _wfopen(wide.data(), L"rb");
}
