// The score file's operations in a web page (score_store.h): the page's local storage holds the file's
// bytes under the file's name, as two hexadecimal digits a byte in the file's order, so a short or a
// long "file" reads as one would. An item is stored whole or not at all, and a page runs one load or
// store at a time: the open item is kept here whole, nothing else ever holds a lock, and no call waits.
#include <cerrno>
#include <vector>

#include "system/score_store.h"

extern "C" {
// web/quendrax_page.js. Reads up to size bytes of the item called name into bytes: how many it read, -1
// when there is no such item, -2 when the storage cannot be reached.
int quendrax_page_storage_read(const char* name, uint8_t* bytes, int size);
// Stores the bytes as the item called name: 0 when stored, -1 when the storage is full, -2 when it
// cannot be reached or refuses to store.
int quendrax_page_storage_write(const char* name, const uint8_t* bytes, int size);
}

namespace {

constexpr size_t FirstRoom = 32;  // more than any score file holds: one read tells its length

const char* openName = nullptr;  // the open item's name (scoreFileOpen), nullptr when none is open
std::vector<uint8_t> held;       // all of the open item's bytes as stored (scoreFileOpen, scoreFileWrite)

// The whole item, however long: read into room twice as large until it fits. What the read returned.
int readWhole(const char* name, std::vector<uint8_t>& bytes)
{
    bytes.resize(FirstRoom);
    for (;;) {
        const int got = quendrax_page_storage_read(name, bytes.data(), static_cast<int>(bytes.size()));
        if (got < static_cast<int>(bytes.size())) {
            bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
            return got;
        }
        bytes.resize(bytes.size() * 2);
    }
}

// Stores the bytes as the open item; they are what it holds once stored.
int store(const std::vector<uint8_t>& bytes)
{
    const int stored = quendrax_page_storage_write(openName, bytes.data(), static_cast<int>(bytes.size()));
    if (stored == -1) return ENOSPC;
    if (stored < 0) return EACCES;
    held = bytes;
    return 0;
}

}  // namespace

// Storage the page cannot reach shows nothing under any name: a load finds no score, and a store's
// create says why.
int scoreFileLook(const char* name, ScoreFileLook& look)
{
    uint8_t none;
    const bool there = quendrax_page_storage_read(name, &none, 0) >= 0;
    look = {there ? ScoreFileKind::Regular : ScoreFileKind::Missing, there, 0};
    return 0;
}

// A created item is stored by its first write.
int scoreFileOpen(const char* name, ScoreFileOpen how, ScoreFileHandle&)
{
    const int got = readWhole(name, held);
    if (got == -2) return EACCES;
    if (how == ScoreFileOpen::Create && got >= 0) return EEXIST;
    if (how != ScoreFileOpen::Create && got < 0) return ENOENT;
    openName = name;
    return 0;
}

int scoreFileStat(ScoreFileHandle, ScoreFileLook& look)
{
    look = {ScoreFileKind::Regular, true, held.size()};
    return 0;
}

int scoreFileTryLock(ScoreFileHandle, bool) { return 0; }

void scoreFileNap(int) {}

int scoreFileRead(ScoreFileHandle, uint8_t* bytes, size_t size, size_t& count)
{
    count = size < held.size() ? size : held.size();
    for (size_t i = 0; i < count; ++i) bytes[i] = held[i];
    return 0;
}

int scoreFileWrite(ScoreFileHandle, const uint8_t* bytes, size_t size, size_t& put)
{
    std::vector<uint8_t> after = held;
    if (after.size() < size) after.resize(size);
    for (size_t i = 0; i < size; ++i) after[i] = bytes[i];
    const int error = store(after);
    put = error == 0 ? size : 0;
    return error;
}

int scoreFileTruncate(ScoreFileHandle, uint64_t length)
{
    if (length == held.size()) return 0;
    std::vector<uint8_t> after = held;
    after.resize(static_cast<size_t>(length));
    return store(after);
}

int scoreFileSync(ScoreFileHandle) { return 0; }

// A created item that could not be written was never stored: there is nothing to take away.
void scoreFileRemove(ScoreFileHandle, const char*) {}

void scoreFileClose(ScoreFileHandle)
{
    openName = nullptr;
    held.clear();
}
