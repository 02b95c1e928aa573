// The score file's policy, the same on every system: what the name must be, the lock and its short
// wait, what the file holds weighed under the lock, a store written over the old bytes in place, whole
// or not at all, and the fault that tells the alert why. Each system supplies the few operations of
// score_store.h.
#include <cerrno>

#include "system/held_file_wait.h"
#include "system/score_store.h"
#include "system/scorefile.h"

namespace {

// A result with nothing read; ScoreFileFault::None for a store that went through.
ScoreFileResult outcome(ScoreFileFault fault, int error = 0) { return {fault, error, 0, 0}; }

// The fault of a name or a file that is no regular one, None for a regular file. A directory, a pipe
// or a device is never opened at all: an ordinary open of a pipe with no writer would wait for one.
ScoreFileFault kindFault(ScoreFileKind kind)
{
    switch (kind) {
    case ScoreFileKind::Missing: return ScoreFileFault::Missing;
    case ScoreFileKind::DanglingLink: return ScoreFileFault::DanglingLink;
    case ScoreFileKind::Directory: return ScoreFileFault::Directory;
    case ScoreFileKind::NotRegular: return ScoreFileFault::NotRegular;
    case ScoreFileKind::Regular: break;
    }
    return ScoreFileFault::None;
}

// Opens the name, trying again for the same short moment as the lock while another program holds it
// open in a way that shuts this open out (EBUSY still after that).
int openWaiting(const char* name, ScoreFileOpen how, ScoreFileHandle& file)
{
    for (int tries = 1;; ++tries) {
        const int error = scoreFileOpen(name, how, file);
        if (error != EBUSY || tries >= HeldFileTries) return error;
        scoreFileNap(HeldFileNapMs);
    }
}

// Checks what was opened again, since the name may have changed since it was looked at, and takes the
// lock, trying again for a short moment while another copy holds it. `look` is the file as it stands
// under the lock: another copy may have rewritten it meanwhile.
ScoreFileFault checkAndLock(ScoreFileHandle file, bool exclusive, bool needsOwnerWrite, ScoreFileLook& look,
                            int& error)
{
    error = scoreFileStat(file, look);
    if (error != 0) return ScoreFileFault::OpenFailed;
    const ScoreFileFault kind = kindFault(look.kind);
    if (kind != ScoreFileFault::None) return kind;
    if (needsOwnerWrite && !look.ownerMayWrite) return ScoreFileFault::ReadOnly;
    for (int tries = 1;; ++tries) {
        error = scoreFileTryLock(file, exclusive);
        if (error == 0) break;
        if (error != EBUSY) return ScoreFileFault::OpenFailed;
        error = 0;
        if (tries >= HeldFileTries) return ScoreFileFault::Busy;
        scoreFileNap(HeldFileNapMs);
    }
    error = scoreFileStat(file, look);
    return error == 0 ? ScoreFileFault::None : ScoreFileFault::OpenFailed;
}

// What the store must put back when it fails: all of the file, which is never longer than the bytes
// that go over it.
struct OldFile {
    bool created;     // the store made the file: it goes again
    uint64_t length;  // its length before the store
    size_t kept;      // how many of its bytes are in bytes: all of them
    uint8_t bytes[ScoreFileMaxBytes];
};

// Puts the file back as the store found it: the bytes the new ones covered, then the old length, which
// cuts off what the store added. Best effort: the store has failed already, and this is the most that
// can be done about it.
void putBack(ScoreFileHandle file, const char* name, const OldFile& old, size_t put)
{
    if (old.created) {
        scoreFileRemove(file, name);
        return;
    }
    size_t ignored = 0;
    scoreFileWrite(file, old.bytes, put < old.kept ? put : old.kept, ignored);
    if (scoreFileTruncate(file, old.length) == 0) scoreFileSync(file);
}

// The store proper, on the locked file: what it holds is read and weighed first, under the lock, so
// that a better score another copy stored since this one looked is never overwritten.
ScoreFileResult rewrite(ScoreFileHandle file, const char* name, const uint8_t* bytes, size_t size,
                        ScoreFileReplaces replaces, OldFile& old)
{
    const size_t wanted = old.length < size ? static_cast<size_t>(old.length) : size;
    int error = scoreFileRead(file, old.bytes, wanted, old.kept);
    if (error != 0) return outcome(ScoreFileFault::ReadFailed, error);
    if (!old.created && !replaces(old.bytes, old.kept, bytes, size)) return outcome(ScoreFileFault::Kept);
    // A longer file is not one the game wrote (another program's, or one a link leads to): it is never
    // cut or overwritten.
    if (old.length > size) {
        ScoreFileResult tooLong = outcome(ScoreFileFault::TooLong);
        tooLong.length = old.length;
        return tooLong;
    }

    // The new bytes go over the old ones, so the file never stands empty and a run that is killed
    // midway leaves either the old score or the new one. The file is no longer than they are, so there
    // is nothing to cut.
    size_t put = 0;
    error = scoreFileWrite(file, bytes, size, put);
    if (error == 0 && put == size) {
        error = scoreFileSync(file);
        if (error == 0) return outcome(ScoreFileFault::None);
    }
    putBack(file, name, old, put);
    return outcome(ScoreFileFault::WriteFailed, error);
}

// Opens the name for a store, creating it when missing. The name is looked at before it is opened;
// should it come or go in between (another copy creating or removing it), it is looked at once more.
ScoreFileFault openForStore(const char* name, ScoreFileHandle& file, bool& created, int& error)
{
    for (int round = 0;; ++round) {
        ScoreFileLook look{};
        error = scoreFileLook(name, look);
        if (error != 0) return ScoreFileFault::OpenFailed;
        if (look.kind == ScoreFileKind::Missing) {
            created = true;
            error = openWaiting(name, ScoreFileOpen::Create, file);
            if (error == 0) return ScoreFileFault::None;
            if (error == EBUSY) return ScoreFileFault::HeldOpen;
            // A link to nothing is not created through: an exclusive create finds the link there.
            ScoreFileLook again{};
            if (error == EEXIST && scoreFileLook(name, again) == 0 &&
                again.kind == ScoreFileKind::DanglingLink)
                return ScoreFileFault::DanglingLink;
            if (error != EEXIST || round > 0) return ScoreFileFault::CreateFailed;
            continue;
        }
        const ScoreFileFault kind = kindFault(look.kind);
        if (kind != ScoreFileFault::None) return kind;
        if (!look.ownerMayWrite) return ScoreFileFault::ReadOnly;
        created = false;
        error = openWaiting(name, ScoreFileOpen::Write, file);
        if (error == 0) return ScoreFileFault::None;
        if (error == EBUSY) return ScoreFileFault::HeldOpen;
        if (error != ENOENT || round > 0) return ScoreFileFault::OpenFailed;
    }
}

}  // namespace

ScoreFileResult readScoreFile(const char* name, uint8_t* bytes, size_t size)
{
    ScoreFileLook look{};
    int error = scoreFileLook(name, look);
    if (error != 0) return outcome(ScoreFileFault::OpenFailed, error);
    // A link to nothing reads as nothing there.
    if (look.kind == ScoreFileKind::DanglingLink) return outcome(ScoreFileFault::Missing);
    const ScoreFileFault kind = kindFault(look.kind);
    if (kind != ScoreFileFault::None) return outcome(kind);
    ScoreFileHandle file{};
    error = openWaiting(name, ScoreFileOpen::Read, file);
    if (error == ENOENT) return outcome(ScoreFileFault::Missing);
    if (error == EBUSY) return outcome(ScoreFileFault::HeldOpen);
    if (error != 0) return outcome(ScoreFileFault::OpenFailed, error);
    ScoreFileResult result = outcome(checkAndLock(file, false, false, look, error), error);
    if (result.fault == ScoreFileFault::None) {
        error = scoreFileRead(file, bytes, size, result.count);
        if (error != 0) result = outcome(ScoreFileFault::ReadFailed, error);
    }
    scoreFileClose(file);
    return result;
}

ScoreFileResult writeScoreFile(const char* name, const uint8_t* bytes, size_t size,
                               ScoreFileReplaces replaces)
{
    // More than a score file ever holds is the caller's mistake, not the file's: no file is looked at.
    if (size > ScoreFileMaxBytes) return outcome(ScoreFileFault::WriteFailed, EINVAL);
    ScoreFileHandle file{};
    bool created = false;
    int error = 0;
    const ScoreFileFault opened = openForStore(name, file, created, error);
    if (opened != ScoreFileFault::None) return outcome(opened, error);

    // A file this store made is its own to write, whatever mode the process's umask gave it.
    ScoreFileLook look{};
    const ScoreFileFault locked = checkAndLock(file, true, !created, look, error);
    if (locked != ScoreFileFault::None) {
        scoreFileClose(file);
        return outcome(locked, error);
    }
    OldFile old;
    // A file made here that another copy wrote to before this store had the lock is that copy's.
    old.created = created && look.length == 0;
    old.length = look.length;
    old.kept = 0;
    const ScoreFileResult result = rewrite(file, name, bytes, size, replaces, old);
    scoreFileClose(file);
    return result;
}
