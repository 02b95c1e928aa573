// The score file on this system: a small regular file read under a shared lock or rewritten in place
// under an exclusive one, each failure told with its cause. One body a system: scorefile.cpp (POSIX),
// windows_scorefile.cpp, web_scorefile.cpp (the page's local storage).
#pragma once

#include <cstddef>
#include <cstdint>

// Why a load or a store of the score file did not go through.
enum class ScoreFileFault {
    None,
    Missing,       // nothing under the name (a load; a store creates the file)
    Directory,     // the name is a directory
    NotRegular,    // the name is a pipe, a device or anything else but a regular file
    ReadOnly,      // its owner may not write it, the file's read-only mark for every user (a store)
    Busy,          // another opener held its lock all through a short wait
    OpenFailed,    // the system would not open or lock it; error says why
    CreateFailed,  // the system would not create it; error says why
    ReadFailed,    // reading it failed (a store reads what it will overwrite first); error says why
    WriteFailed,   // a write, the cut to length or the flush failed; error says why, 0 for a write
                   // that stopped short without one
    NotScoreFile,  // longer than a score: another program's file, never written (a store); count is its
                   // length
};

struct ScoreFileResult {
    ScoreFileFault fault;
    int error;     // errno of the call that failed; 0 where the fault says it all
    size_t count;  // bytes a load read; the file's length for NotScoreFile
};

// Opens an existing regular file for reading (read access is all it needs), takes a shared lock and
// reads up to `size` bytes from its start. A lock held by a store of another copy is waited for a
// short moment (about 200 ms) before the file counts as Busy. On a fault nothing was read.
ScoreFileResult readScoreFile(const char* name, uint8_t* bytes, size_t size);

// Opens the regular file for reading and writing, creating it when missing, refusing it when its owner
// may not write it, under an exclusive lock waited for like readScoreFile's. Writes the bytes over its
// start, cuts it to exactly that length and flushes it to disk; the file is never emptied first. The
// store is whole or not at all: on any failure (a short or failed write, a file size limit, a failed
// cut or flush) the overwritten bytes and the old length are put back, and a file this store created
// is removed again. A file size limit never ends the process.
ScoreFileResult writeScoreFile(const char* name, const uint8_t* bytes, size_t size);
