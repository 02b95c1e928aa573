// The record file on a POSIX system. The target is checked with stat before anything is opened for
// writing, and held by a lock file beside it ("NAME.lock", flock'ed for the whole game); each save
// writes "NAME.tmp" and renames it over the target. Every call from begin to end is async-signal-safe,
// so the terminal guard's handler for an ending signal saves the same way.
#include "system/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "system/posix/terminal_guard.h"

namespace {

constexpr size_t NameRoom = PATH_MAX + 8;

struct RecordFile {
    bool open = false;           // openRecordFile, closeRecordFile
    char target[NameRoom];       // openRecordFile: where the recording lands (a symbolic link followed)
    char temporary[NameRoom];    // openRecordFile: beside it, written whole before each rename
    char lockName[NameRoom];     // openRecordFile
    int lock = -1;               // openRecordFile: the lock file, flock'ed; closeRecordFile
    int fd = -1;                 // beginRecordFile, endRecordFile: the temporary file
    int error = 0;               // beginRecordFile, appendRecordFile: the first failure of this save
    sigset_t maskBefore;         // beginRecordFile: the signal mask it found
    struct sigaction sizeLimit;  // beginRecordFile: SIGXFSZ's disposition it found
    void (*save)() = nullptr;    // catchEndingSignals
};

RecordFile file;

bool joined(char (&out)[NameRoom], const char* a, const char* b)
{
    const size_t n = std::strlen(a), m = std::strlen(b);
    if (n + m + 1 > sizeof out) return false;
    std::memcpy(out, a, n);
    std::memcpy(out + n, b, m + 1);
    return true;
}

// What kind of file a non-regular one is, for its refusal.
const char* notRegular(mode_t mode)
{
    if (S_ISDIR(mode)) return "not a regular file (a directory)";
    if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file (a device)";
    if (S_ISSOCK(mode)) return "not a regular file (a socket)";
    return "not a regular file";
}

// The folder part of a path ("." for none) and its last name.
void splitPath(const char* path, char (&folder)[NameRoom], const char*& name)
{
    const char* slash = std::strrchr(path, '/');
    name = slash ? slash + 1 : path;
    const size_t n = slash ? static_cast<size_t>(slash - path) : 0;
    if (!slash) std::strcpy(folder, ".");
    else if (n == 0) std::strcpy(folder, "/");
    else {
        std::memcpy(folder, path, n < sizeof folder ? n : sizeof folder - 1);
        folder[n < sizeof folder ? n : sizeof folder - 1] = '\0';
    }
}

// Whether the two names are one file: the same file where both exist, else the same name in the same
// folder (a score file not made yet would be made where the recording is).
bool sameFile(const char* a, const char* b)
{
    struct stat sa, sb;
    const bool haveA = stat(a, &sa) == 0, haveB = stat(b, &sb) == 0;
    if (haveA && haveB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (haveA || haveB) return false;
    char folderA[NameRoom], folderB[NameRoom];
    const char *nameA, *nameB;
    splitPath(a, folderA, nameA);
    splitPath(b, folderB, nameB);
    return std::strcmp(nameA, nameB) == 0 && stat(folderA, &sa) == 0 && stat(folderB, &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The lock file made or opened and locked, and still the one under its name (a game that ended may
// have removed it between the open and the lock). False with errno, EWOULDBLOCK for another game's.
bool takeLock()
{
    for (int tries = 0; tries < 5; ++tries) {
        const int fd = open(file.lockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            close(fd);
            errno = error;
            return false;
        }
        struct stat held, named;
        if (fstat(fd, &held) == 0 && stat(file.lockName, &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            file.lock = fd;
            return true;
        }
        close(fd);
    }
    errno = EWOULDBLOCK;
    return false;
}

// Up to 64 bytes from the start of the regular file at the target.
void readStart(RecordFileFound& found)
{
    const int fd = open(file.target, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    char start[64];
    ssize_t n;
    while ((n = read(fd, start, sizeof start)) < 0 && errno == EINTR) {}
    if (n > 0) found.start.assign(start, static_cast<size_t>(n));
    close(fd);
}

bool refuse(std::string& why, const char* reason)
{
    why = reason;
    return false;
}

void onEnd(bool ending)
{
    if (ending && file.save) file.save();
    closeRecordFile();
}

}  // namespace

bool openRecordFile(const char* path, const char* other, RecordFileFound& found, std::string& why)
{
    found = RecordFileFound{};
    struct stat st;
    if (lstat(path, &st) != 0) {
        if (errno != ENOENT) return refuse(why, std::strerror(errno));
        if (!joined(file.target, path, "")) return refuse(why, std::strerror(ENAMETOOLONG));
    } else if (S_ISLNK(st.st_mode)) {
        // Through a symbolic link: the file it names is the one replaced, beside it the temporary one.
        char resolved[PATH_MAX];
        if (!realpath(path, resolved)) return refuse(why, "a link to a missing file");
        if (!joined(file.target, resolved, "")) return refuse(why, std::strerror(ENAMETOOLONG));
    } else if (!joined(file.target, path, "")) {
        return refuse(why, std::strerror(ENAMETOOLONG));
    }
    found.exists = stat(file.target, &st) == 0;
    if (found.exists && !S_ISREG(st.st_mode)) return refuse(why, notRegular(st.st_mode));
    if (other && sameFile(file.target, other)) return refuse(why, "it is the score file");
    if (!joined(file.temporary, file.target, ".tmp") || !joined(file.lockName, file.target, ".lock"))
        return refuse(why, std::strerror(ENAMETOOLONG));
    if (!takeLock()) {
        if (errno == EWOULDBLOCK) return refuse(why, "another game is recording into it");
        return refuse(why, std::strerror(errno));
    }
    file.open = true;
    static bool closedAtExit = false;
    if (!closedAtExit) std::atexit(closeRecordFile);
    closedAtExit = true;
    if (found.exists) readStart(found);
    return true;
}

bool probeRecordFile(const char* text, size_t length, std::string& why)
{
    if (!file.open) return refuse(why, "no record file");
    beginRecordFile();
    appendRecordFile(text, length);
    // As endRecordFile, without the rename: the target stays as it is until the game has begun.
    if (file.fd >= 0 && close(file.fd) != 0 && file.error == 0) file.error = errno;
    file.fd = -1;
    unlink(file.temporary);
    sigaction(SIGXFSZ, &file.sizeLimit, nullptr);
    sigprocmask(SIG_SETMASK, &file.maskBefore, nullptr);
    if (file.error == 0) return true;
    why = recordFileErrorText(file.error);
    return false;
}

void beginRecordFile()
{
    if (!file.open) return;
    // No signal's save runs inside this one, and a file size limit fails the write it stops.
    sigset_t all;
    sigfillset(&all);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGXFSZ}) sigdelset(&all, sig);
    sigprocmask(SIG_BLOCK, &all, &file.maskBefore);
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &file.sizeLimit);
    file.error = 0;
    file.fd = open(file.temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (file.fd < 0) file.error = errno;
}

void appendRecordFile(const char* text, size_t length)
{
    if (file.fd < 0 || file.error != 0) return;
    while (length > 0) {
        const ssize_t n = write(file.fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing without saying why has found no room.
            file.error = n < 0 ? errno : ENOSPC;
            return;
        }
        text += n;
        length -= static_cast<size_t>(n);
    }
}

int endRecordFile()
{
    if (!file.open) return 0;
    // A quota or a network file system may say at the close what a write did not.
    if (file.fd >= 0 && close(file.fd) != 0 && file.error == 0) file.error = errno;
    file.fd = -1;
    if (file.error == 0 && rename(file.temporary, file.target) != 0) file.error = errno;
    if (file.error != 0) unlink(file.temporary);
    sigaction(SIGXFSZ, &file.sizeLimit, nullptr);
    sigprocmask(SIG_SETMASK, &file.maskBefore, nullptr);
    return file.error;
}

std::string recordFileErrorText(int error) { return std::strerror(error); }

void closeRecordFile()
{
    if (!file.open) return;
    file.open = false;
    if (file.fd >= 0) close(file.fd);
    file.fd = -1;
    unlink(file.temporary);
    // Removed while still locked: a game that opened it meanwhile finds it gone once it has the lock.
    unlink(file.lockName);
    close(file.lock);
    file.lock = -1;
}

void catchEndingSignals(void (*save)())
{
    file.save = save;
    guardBeforeEnd(onEnd);
}
