// The score file on this system: opened without blocking and only as a regular file, locked with flock
// against a second copy of the game, and rewritten in place, whole or not at all.
#include "system/scorefile.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock is held by another copy only while it reads or rewrites four bytes: a few tries over about
// 200 ms see it let go, and a lock held longer than that is not waited for.
constexpr int LockTries = 20;
constexpr long LockNapNs = 10 * 1000000L;
// The most a store writes; the file it rewrites is never longer, and is kept whole to put back.
constexpr size_t MaxStoreBytes = 16;

// A result with nothing read; ScoreFileFault::None for a store that went through.
ScoreFileResult outcome(ScoreFileFault fault, int error = 0) { return {fault, error, 0, 0}; }

// A directory, a pipe or a device is never opened at all: an ordinary open of a pipe with no writer
// would wait for one.
ScoreFileFault kindFault(const struct stat& st)
{
    if (S_ISDIR(st.st_mode)) return ScoreFileFault::Directory;
    if (!S_ISREG(st.st_mode)) return ScoreFileFault::NotRegular;
    return ScoreFileFault::None;
}

// The open itself never waits (a pipe put under the name meanwhile, a lease) and never makes a
// terminal the controlling one.
int openNoWait(const char* name, int flags)
{
    int fd;
    do fd = open(name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Checks what was opened again, since the name may have changed since it was looked at, and takes
// the lock, trying again for a short moment while another copy holds it. `st` is what was opened.
ScoreFileResult checkAndLock(int fd, int operation, bool needsOwnerWrite, struct stat& st)
{
    if (fstat(fd, &st) != 0) return outcome(ScoreFileFault::OpenFailed, errno);
    const ScoreFileFault kind = kindFault(st);
    if (kind != ScoreFileFault::None) return outcome(kind);
    if (needsOwnerWrite && !(st.st_mode & S_IWUSR)) return outcome(ScoreFileFault::ReadOnly);
    for (int tries = 1;; ++tries) {
        if (flock(fd, operation | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return outcome(ScoreFileFault::OpenFailed, errno);
        if (tries >= LockTries) return outcome(ScoreFileFault::Busy);
        const timespec nap{0, LockNapNs};
        nanosleep(&nap, nullptr);
    }
    // Its length as it stands under the lock: another copy may have rewritten it meanwhile.
    if (fstat(fd, &st) != 0) return outcome(ScoreFileFault::OpenFailed, errno);
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return outcome(ScoreFileFault::None);
}

// Reads up to size bytes from offset; the count read, or -1 with errno on an error.
ssize_t readAt(int fd, uint8_t* bytes, size_t size, off_t offset)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, bytes + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Writes size bytes at offset; how many went in before an error or a write that took nothing. `error`
// is the error's errno, or 0 when there was none.
size_t writeAt(int fd, const uint8_t* bytes, size_t size, off_t offset, int& error)
{
    size_t put = 0;
    error = 0;
    while (put < size) {
        const ssize_t n = pwrite(fd, bytes + put, size - put, offset + static_cast<off_t>(put));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        put += static_cast<size_t>(n);
    }
    return put;
}

// A file system that cannot flush a file (EINVAL) has nothing to flush it to.
int flush(int fd)
{
    for (;;) {
        if (fsync(fd) == 0) return 0;
        if (errno == EINTR) continue;
        return errno == EINVAL ? 0 : errno;
    }
}

// What the store must put back when it fails: all of the file, which is never longer than the bytes
// that go over it.
struct OldFile {
    bool created;  // the store made the file: it goes again
    off_t length;  // its length before the store
    size_t kept;   // how many of its bytes are in bytes: all of them
    uint8_t bytes[MaxStoreBytes];
};

// Puts the file back as the store found it: the bytes the new ones covered, then the old length, which
// cuts off what the store added. Best effort: the store has failed already, and this is the most that
// can be done about it.
void putBack(int fd, const char* name, const OldFile& old, size_t put)
{
    if (old.created) {
        // Only if the name still means this file: a file someone put there meanwhile is not ours.
        struct stat mine, named;
        if (fstat(fd, &mine) == 0 && stat(name, &named) == 0 && mine.st_dev == named.st_dev &&
            mine.st_ino == named.st_ino)
            unlink(name);
        return;
    }
    int ignored;
    writeAt(fd, old.bytes, put < old.kept ? put : old.kept, 0, ignored);
    if (ftruncate(fd, old.length) == 0) flush(fd);
}

// The store proper, on the locked file: what it holds is read and weighed first, under the lock, so
// that a better score another copy stored since this one looked is never overwritten.
ScoreFileResult rewrite(int fd, const char* name, const uint8_t* bytes, size_t size,
                        ScoreFileReplaces replaces, OldFile& old)
{
    const size_t wanted = old.length < static_cast<off_t>(size) ? static_cast<size_t>(old.length) : size;
    const ssize_t got = readAt(fd, old.bytes, wanted, 0);
    if (got < 0) return outcome(ScoreFileFault::ReadFailed, errno);
    old.kept = static_cast<size_t>(got);
    if (!old.created && !replaces(old.bytes, old.kept, bytes, size)) return outcome(ScoreFileFault::Kept);
    // A longer file is not one the game wrote (another program's, or one a link leads to): it is
    // never cut or overwritten.
    if (old.length > static_cast<off_t>(size)) {
        ScoreFileResult tooLong = outcome(ScoreFileFault::TooLong);
        tooLong.length = static_cast<uint64_t>(old.length);
        return tooLong;
    }

    // The new bytes go over the old ones, so the file never stands empty and a run that is killed
    // midway leaves either the old score or the new one. The file is no longer than they are, so
    // there is nothing to cut.
    int error = 0;
    const size_t put = writeAt(fd, bytes, size, 0, error);
    if (put == size) {
        error = flush(fd);
        if (error == 0) return outcome(ScoreFileFault::None);
    }
    putBack(fd, name, old, put);
    return outcome(ScoreFileFault::WriteFailed, error);
}

// A name that is a symbolic link to nothing: the store does not create the file it points to.
bool danglingLink(const char* name)
{
    struct stat st;
    return lstat(name, &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

ScoreFileResult readScoreFile(const char* name, uint8_t* bytes, size_t size)
{
    struct stat st;
    if (stat(name, &st) != 0)
        return errno == ENOENT ? outcome(ScoreFileFault::Missing)
                               : outcome(ScoreFileFault::OpenFailed, errno);
    const ScoreFileFault kind = kindFault(st);
    if (kind != ScoreFileFault::None) return outcome(kind);
    const int fd = openNoWait(name, O_RDONLY);
    if (fd < 0)
        return errno == ENOENT ? outcome(ScoreFileFault::Missing)
                               : outcome(ScoreFileFault::OpenFailed, errno);
    ScoreFileResult result = checkAndLock(fd, LOCK_SH, false, st);
    if (result.fault == ScoreFileFault::None) {
        const ssize_t got = readAt(fd, bytes, size, 0);
        if (got < 0) result = outcome(ScoreFileFault::ReadFailed, errno);
        else result.count = static_cast<size_t>(got);
    }
    close(fd);
    return result;
}

ScoreFileResult writeScoreFile(const char* name, const uint8_t* bytes, size_t size,
                               ScoreFileReplaces replaces)
{
    if (size > MaxStoreBytes) return outcome(ScoreFileFault::WriteFailed, EFBIG);
    // The name is looked at before it is opened; should it come or go in between (another copy
    // creating or removing it), it is looked at once more.
    int fd = -1;
    bool created = false;
    for (int round = 0; fd < 0; ++round) {
        struct stat st;
        if (stat(name, &st) == 0) {
            const ScoreFileFault kind = kindFault(st);
            if (kind != ScoreFileFault::None) return outcome(kind);
            if (!(st.st_mode & S_IWUSR)) return outcome(ScoreFileFault::ReadOnly);
            created = false;
            fd = openNoWait(name, O_RDWR);
            if (fd < 0 && (errno != ENOENT || round > 0)) return outcome(ScoreFileFault::OpenFailed, errno);
        } else if (errno == ENOENT) {
            if (danglingLink(name)) return outcome(ScoreFileFault::DanglingLink);
            created = true;
            fd = openNoWait(name, O_RDWR | O_CREAT | O_EXCL);
            if (fd < 0 && errno == EEXIST && danglingLink(name)) return outcome(ScoreFileFault::DanglingLink);
            if (fd < 0 && (errno != EEXIST || round > 0)) return outcome(ScoreFileFault::CreateFailed, errno);
        } else {
            return outcome(ScoreFileFault::OpenFailed, errno);
        }
    }

    // A file this store made is its own to write, whatever mode the process's umask gave it.
    struct stat st;
    ScoreFileResult result = checkAndLock(fd, LOCK_EX, !created, st);
    if (result.fault != ScoreFileFault::None) {
        close(fd);
        return result;
    }

    // A file size limit turns a write past it into SIGXFSZ, which would end the game; ignored here,
    // the write fails with EFBIG instead and the store is undone.
    struct sigaction ignore = {}, saved = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved);

    OldFile old;
    // A file made here that another copy wrote to before this store had the lock is that copy's.
    old.created = created && st.st_size == 0;
    old.length = st.st_size;
    old.kept = 0;
    result = rewrite(fd, name, bytes, size, replaces, old);

    sigaction(SIGXFSZ, &saved, nullptr);
    close(fd);
    return result;
}
