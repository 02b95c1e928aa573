// The score file on this system: a small regular file read under a shared lock or rewritten in place
// under an exclusive one, each failure told with its cause. One policy for every system
// (score_store.cpp), over the operations each system supplies (score_store.h).
#pragma once

#include <cstddef>
#include <cstdint>

// Why a load or a store of the score file did not go through.
enum class ScoreFileFault {
    None,
    Kept,          // a store found what the file holds at least as good: nothing written, no failure
    Missing,       // nothing under the name (a load; a store creates the file)
    DanglingLink,  // the name is a symbolic link to nothing (a store will not create through it)
    Directory,     // the name is a directory
    NotRegular,    // the name is a pipe, a device or anything else but a regular file
    TooLong,       // longer than a score file is: some other file, never written; length says how long
    ReadOnly,      // its owner may not write it, the file's read-only mark for every user (a store)
    Busy,          // another opener held its lock all through a short wait
    HeldOpen,      // another program held it open, sharing it too little, all through the same wait
    OpenFailed,    // the system would not open or lock it; error says why
    CreateFailed,  // the system would not create it; error says why
    ReadFailed,    // reading it failed (a store reads what it will overwrite first); error says why
    WriteFailed,   // a write, the cut to length or the flush failed; error says why, 0 for a write
                   // that stopped short without one
};

struct ScoreFileResult {
    ScoreFileFault fault;
    int error;        // errno of the call that failed; 0 where the fault says it all
    size_t count;     // bytes a load read
    uint64_t length;  // the file's length as the store found it (TooLong says it)
};

// The most a store writes; a longer store is refused (WriteFailed, EINVAL) before the name is looked at.
constexpr size_t ScoreFileMaxBytes = 16;

// Decides, under a store's lock, whether the new bytes replace the ones the file holds: `held` is all
// of the file when it is no longer than the new bytes, else as many of its first bytes as they are.
using ScoreFileReplaces = bool (*)(const uint8_t* held, size_t heldCount, const uint8_t* bytes, size_t size);

// Opens an existing regular file for reading (read access is all it needs), takes a shared lock and
// reads up to `size` bytes from its start. A lock held by a store of another copy is waited for a
// short moment (about 200 ms) before the file counts as Busy, and so is another program's open that
// shuts this one out (on Windows, a file opened sharing too little) before it counts as HeldOpen. On a
// fault nothing was read.
ScoreFileResult readScoreFile(const char* name, uint8_t* bytes, size_t size);

// Opens the regular file for reading and writing (a symbolic link is followed), creating it when
// missing, refusing it when its owner may not write it, under an exclusive lock waited for like
// readScoreFile's. Under that lock it reads what the file holds and asks `replaces`: when not, the
// store is Kept and nothing is written; a file longer than `size` is never written (TooLong, when
// the new bytes would replace its first ones). Otherwise writes the bytes over its start and flushes
// it to disk; the file is never emptied first. The store is whole or not at all: on any failure (a
// short or failed write, a file size limit, a failed flush) every overwritten byte and the old length
// are put back, and a file this store created is removed again. A file size limit never ends the
// process. At most ScoreFileMaxBytes.
ScoreFileResult writeScoreFile(const char* name, const uint8_t* bytes, size_t size,
                               ScoreFileReplaces replaces);
