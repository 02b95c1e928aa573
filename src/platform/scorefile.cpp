// The score file on this system: opened without blocking, only as a regular owner-writable file,
// locked with flock against a second copy of the game, and rewritten in place without emptying it.
#include "platform/scorefile.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only a regular file (a symbolic link to one is followed) that its owner may write counts as the
// score file; anything else is a file that cannot be opened. The owner's write bit is the file's
// read-only mark, so it holds for every user, root included.
bool usable(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR); }

// Opens the file for reading and writing and takes the lock; -1 when it cannot. The name is looked
// at first so that a device or a pipe is never opened at all; the open itself never waits (a pipe
// with no writer, a lock) and never makes a terminal the controlling one, and what was opened is
// checked again, since the name may have changed in between.
int openLocked(const char* name, int createFlag)
{
    struct stat st;
    if (stat(name, &st) == 0) {
        if (!usable(st)) return -1;
    } else if (errno != ENOENT || !createFlag) {
        return -1;
    }
    int fd;
    do fd = open(name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | createFlag, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !usable(st) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace

int readScoreFile(const char* name, uint8_t* bytes, size_t size)
{
    const int fd = openLocked(name, 0);
    if (fd < 0) return -1;
    size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, bytes + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    return static_cast<int>(got);
}

bool writeScoreFile(const char* name, const uint8_t* bytes, size_t size)
{
    const int fd = openLocked(name, O_CREAT);
    if (fd < 0) return false;

    // A file size limit turns a write past it into SIGXFSZ, which would end the game; ignored here,
    // the write just comes up short, which goes unreported.
    struct sigaction ignore = {}, saved = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved);

    // The new bytes go over the old ones first, so the file never stands empty and a run that is
    // killed midway leaves either the old score or the new one; only then is any tail cut off.
    size_t put = 0;
    while (put < size) {
        const ssize_t n = pwrite(fd, bytes + put, size - put, static_cast<off_t>(put));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += static_cast<size_t>(n);
    }
    if (put == size && ftruncate(fd, static_cast<off_t>(size)) == 0) fsync(fd);

    sigaction(SIGXFSZ, &saved, nullptr);
    close(fd);
    return true;
}
