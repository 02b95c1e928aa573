// Opening a file to read by its name in UTF-8, whatever the system's own way of naming files.
#pragma once

#include <cstdio>

// Opens the file at path (UTF-8) to read, in binary; null, with errno saying why, when it cannot.
std::FILE* openFileToRead(const char* path);
