// Names and errors for the Windows file parts.
#include "system/windows/wide_path.h"

#include <cerrno>

namespace {

// Past this many characters a name is given the long form: a directory's name must leave room for a
// file of 8.3 characters under it within MAX_PATH.
constexpr size_t ShortEnough = MAX_PATH - 12;

bool startsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// The "\\?\" form is handed to the file system as it stands, so it must be whole already.
std::wstring fullPath(const std::wstring& name)
{
    std::wstring full(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty()) return full;
    const DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    full.resize(length < full.size() ? length : 0);
    return full;
}

bool widePath(const char* name, std::wstring& out)
{
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (length <= 0) return false;
    out.assign(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, &out[0], length);
    out.pop_back();                                // the terminating null, which the string keeps itself
    if (startsWith(out, L"\\\\?\\")) return true;  // the long form already
    // Measured as the full name: a short name in a working folder deep down is long too.
    const std::wstring full = fullPath(out);
    if (full.size() < ShortEnough || startsWith(full, L"\\\\.\\")) return true;  // a device: as it is
    if (startsWith(full, L"\\\\"))
        out = L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\... as \\?\UNC\server\share\...
    else if (full.size() > 2 && full[1] == L':') out = L"\\\\?\\" + full;
    return true;
}

int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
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
