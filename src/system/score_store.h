// The few operations the score-file policy (score_store.cpp: what the file is, the lock, the weighing,
// the store whole or not at all) asks of a system. One body a system: posix/score_ops.cpp,
// windows/score_ops.cpp, web/score_ops.cpp (the page's local storage). Each error is an errno number
// (the system's own mapped to it), 0 when the operation went through.
#pragma once

#include <cstddef>
#include <cstdint>

// What a name means, or what an open file is.
enum class ScoreFileKind {
    Missing,       // nothing under the name
    DanglingLink,  // a symbolic link to nothing
    Directory,
    NotRegular,  // a pipe, a device or anything else but a regular file
    Regular,
};

struct ScoreFileLook {
    ScoreFileKind kind;
    bool ownerMayWrite;  // a regular file: its owner may write it (no read-only mark)
    uint64_t length;     // an open regular file: its length now (scoreFileStat only)
};

// An open score file: the system's own handle to it (a descriptor, a HANDLE; the page keeps its one
// open item itself).
struct ScoreFileHandle {
    intptr_t system;
};

enum class ScoreFileOpen {
    Read,    // an existing file, for reading
    Write,   // an existing file, for reading and writing
    Create,  // a new file, for reading and writing; EEXIST when anything is under the name
};

// Looks at the name without opening it, a link followed: never an error for nothing there (Missing).
int scoreFileLook(const char* name, ScoreFileLook& look);
// Opens the name without waiting (for a pipe, a lease), never truncating; ENOENT when nothing is there,
// EBUSY when another program holds it open in a way that shuts this open out (Windows's sharing).
int scoreFileOpen(const char* name, ScoreFileOpen how, ScoreFileHandle& file);
// What was opened (the name may have changed since it was looked at), with its length.
int scoreFileStat(ScoreFileHandle file, ScoreFileLook& look);
// One try at a lock on the whole file, shared or exclusive: EBUSY when another opener holds it.
int scoreFileTryLock(ScoreFileHandle file, bool exclusive);
// Waits the given milliseconds between two tries at the lock.
void scoreFileNap(int milliseconds);
// Reads up to size bytes from the file's start; count says how many it read.
int scoreFileRead(ScoreFileHandle file, uint8_t* bytes, size_t size, size_t& count);
// Writes the bytes over the file's start; put says how many went in, also on an error. A write that
// stops short without one is 0 with put under size. A file size limit fails it, never ends the process.
int scoreFileWrite(ScoreFileHandle file, const uint8_t* bytes, size_t size, size_t& put);
// Cuts or extends the file to the length.
int scoreFileTruncate(ScoreFileHandle file, uint64_t length);
// Flushes the file to disk; a file system with nothing to flush to is 0.
int scoreFileSync(ScoreFileHandle file);
// Takes away the open file, which this store created (best effort, under the lock): never another file
// put under the name meanwhile.
void scoreFileRemove(ScoreFileHandle file, const char* name);
// Lets go of the lock and closes the file.
void scoreFileClose(ScoreFileHandle file);
