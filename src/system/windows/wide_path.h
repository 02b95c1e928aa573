// What every Windows file part (the score file, the record file, the open to read) shares: a name as
// Windows opens it, and the system's errors in the numbering of errno.
#pragma once

#include <windows.h>

#include <string>

// The UTF-8 name as the UTF-16 one CreateFileW takes, of any length: a name too long for Windows's
// old limit of MAX_PATH characters is made absolute and given the "\\?\" form, which has none. False
// when the name is not UTF-8 (nothing is guessed at).
bool widePath(const char* name, std::wstring& out);

// The absolute form of a name, of any length, with "." and ".." taken out and "/" made "\"; empty when
// it cannot be made.
std::wstring fullPath(const std::wstring& name);

// The system's error in the numbering of errno, whose words in English the messages show.
int errnoOf(DWORD error);
