// The score file in a web page: the page's local storage holds the file's bytes under the file's name,
// as two hexadecimal digits a byte in the file's order, so a short or a long "file" reads as one would.
#include <cerrno>
#include <vector>

#include "system/scorefile.h"

extern "C" {
// web/quendrax_page.js. Reads up to size bytes of the item called name into bytes: how many it read, -1
// when there is no such item, -2 when the storage cannot be reached.
int quendrax_page_storage_read(const char* name, uint8_t* bytes, int size);
// Stores the bytes as the item called name: 0 when stored, -1 when the storage is full, -2 when it
// cannot be reached or refuses to store.
int quendrax_page_storage_write(const char* name, const uint8_t* bytes, int size);
}

ScoreFileResult readScoreFile(const char* name, uint8_t* bytes, size_t size)
{
    const int got = quendrax_page_storage_read(name, bytes, static_cast<int>(size));
    if (got == -1) return {ScoreFileFault::Missing, 0, 0, 0};
    if (got < 0) return {ScoreFileFault::OpenFailed, EACCES, 0, 0};
    return {ScoreFileFault::None, 0, static_cast<size_t>(got), 0};
}

// The store as on a system's file: what the item holds is weighed first, an item longer than the new
// bytes is never replaced, and an item is replaced whole or not at all. A page runs one store at a
// time, so nothing comes between the look and the write.
ScoreFileResult writeScoreFile(const char* name, const uint8_t* bytes, size_t size,
                               ScoreFileReplaces replaces)
{
    // The whole item, however long, for its length: read into room twice as large until it fits.
    std::vector<uint8_t> held(size + 1);
    int got;
    for (;;) {
        got = quendrax_page_storage_read(name, held.data(), static_cast<int>(held.size()));
        if (got < static_cast<int>(held.size())) break;
        held.resize(held.size() * 2);
    }
    // Storage that cannot be reached is told by the write, which fails the same way.
    if (got >= 0) {
        const size_t length = static_cast<size_t>(got);
        if (!replaces(held.data(), length < size ? length : size, bytes, size))
            return {ScoreFileFault::Kept, 0, 0, 0};
        if (length > size) return {ScoreFileFault::TooLong, 0, 0, length};
    }
    const int stored = quendrax_page_storage_write(name, bytes, static_cast<int>(size));
    if (stored == -1) return {ScoreFileFault::WriteFailed, ENOSPC, 0, 0};
    if (stored < 0) return {ScoreFileFault::CreateFailed, EACCES, 0, 0};
    return {ScoreFileFault::None, 0, 0, 0};
}
