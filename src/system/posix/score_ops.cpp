// The score file's operations on POSIX (score_store.h): opened without blocking and only as what it
// was looked at as, locked with flock against a second copy of the game, written with pwrite.
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/score_store.h"

namespace {

int fdOf(ScoreFileHandle file) { return static_cast<int>(file.system); }

ScoreFileKind kindOf(const struct stat& st)
{
    if (S_ISDIR(st.st_mode)) return ScoreFileKind::Directory;
    if (!S_ISREG(st.st_mode)) return ScoreFileKind::NotRegular;
    return ScoreFileKind::Regular;
}

ScoreFileLook lookOf(const struct stat& st)
{
    return {kindOf(st), (st.st_mode & S_IWUSR) != 0, static_cast<uint64_t>(st.st_size)};
}

// A file size limit turns a write past it into SIGXFSZ, which would end the game; ignored while the
// file is written or cut, the call fails with EFBIG instead.
struct SizeLimitQuiet {
    struct sigaction saved;
};

void quietSizeLimit(SizeLimitQuiet& quiet)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &quiet.saved);
}

void restoreSizeLimit(const SizeLimitQuiet& quiet) { sigaction(SIGXFSZ, &quiet.saved, nullptr); }

}  // namespace

int scoreFileLook(const char* name, ScoreFileLook& look)
{
    struct stat st;
    if (stat(name, &st) == 0) {
        look = lookOf(st);
        return 0;
    }
    if (errno != ENOENT) return errno;
    struct stat link;
    const bool dangling = lstat(name, &link) == 0 && S_ISLNK(link.st_mode);
    look = {dangling ? ScoreFileKind::DanglingLink : ScoreFileKind::Missing, false, 0};
    return 0;
}

// The open never waits (a pipe put under the name meanwhile, a lease) and never makes a terminal the
// controlling one.
int scoreFileOpen(const char* name, ScoreFileOpen how, ScoreFileHandle& file)
{
    int flags = O_RDWR;
    if (how == ScoreFileOpen::Read) flags = O_RDONLY;
    if (how == ScoreFileOpen::Create) flags = O_RDWR | O_CREAT | O_EXCL;
    int fd;
    do fd = open(name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    file.system = fd;
    return 0;
}

int scoreFileStat(ScoreFileHandle file, ScoreFileLook& look)
{
    struct stat st;
    if (fstat(fdOf(file), &st) != 0) return errno;
    look = lookOf(st);
    return 0;
}

// Once locked, the descriptor blocks again as usual.
int scoreFileTryLock(ScoreFileHandle file, bool exclusive)
{
    for (;;) {
        if (flock(fdOf(file), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? EBUSY : errno;
    }
    const int flags = fcntl(fdOf(file), F_GETFL);
    if (flags >= 0) fcntl(fdOf(file), F_SETFL, flags & ~O_NONBLOCK);
    return 0;
}

void scoreFileNap(int milliseconds)
{
    const timespec nap{0, milliseconds * 1000000L};
    nanosleep(&nap, nullptr);
}

int scoreFileRead(ScoreFileHandle file, uint8_t* bytes, size_t size, size_t& count)
{
    count = 0;
    while (count < size) {
        const ssize_t n = pread(fdOf(file), bytes + count, size - count, static_cast<off_t>(count));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        count += static_cast<size_t>(n);
    }
    return 0;
}

int scoreFileWrite(ScoreFileHandle file, const uint8_t* bytes, size_t size, size_t& put)
{
    SizeLimitQuiet quiet;
    quietSizeLimit(quiet);
    put = 0;
    int error = 0;
    while (put < size) {
        const ssize_t n = pwrite(fdOf(file), bytes + put, size - put, static_cast<off_t>(put));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        put += static_cast<size_t>(n);
    }
    restoreSizeLimit(quiet);
    return error;
}

int scoreFileTruncate(ScoreFileHandle file, uint64_t length)
{
    SizeLimitQuiet quiet;
    quietSizeLimit(quiet);
    const int error = ftruncate(fdOf(file), static_cast<off_t>(length)) == 0 ? 0 : errno;
    restoreSizeLimit(quiet);
    return error;
}

// A file system that cannot flush a file (EINVAL) has nothing to flush it to.
int scoreFileSync(ScoreFileHandle file)
{
    for (;;) {
        if (fsync(fdOf(file)) == 0) return 0;
        if (errno == EINTR) continue;
        return errno == EINVAL ? 0 : errno;
    }
}

// Only if the name still means this file: a file someone put there meanwhile is not ours.
void scoreFileRemove(ScoreFileHandle file, const char* name)
{
    struct stat mine, named;
    if (fstat(fdOf(file), &mine) == 0 && stat(name, &named) == 0 && mine.st_dev == named.st_dev &&
        mine.st_ino == named.st_ino)
        unlink(name);
}

// Closing the descriptor lets go of its lock.
void scoreFileClose(ScoreFileHandle file) { close(fdOf(file)); }
