// The score file on this system: a small regular file read or rewritten under an exclusive lock.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens an existing regular file for reading and writing, locked against every other opener, and
// reads up to `size` bytes from its start. Returns how many bytes it read, or -1 when the file
// cannot be opened: missing, not a regular file, without its owner's write permission, or locked.
int readScoreFile(const char* name, uint8_t* bytes, size_t size);

// Opens the file for reading and writing, creating it when missing, locked like readScoreFile;
// writes the bytes over its start, cuts it to exactly that length and flushes it to disk. The old
// bytes stay in place until the new ones are written, so the file is never empty. Returns false
// only when the file cannot be opened or created; a failed or short write is not reported.
bool writeScoreFile(const char* name, const uint8_t* bytes, size_t size);
