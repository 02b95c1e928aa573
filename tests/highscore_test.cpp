// The high-score file: what a load takes from "save.dat", what a store leaves, and when it alerts.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/highscore.h"
#include "console/headless/headless.h"
#include "workdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

using HighScoreFile = WorkDirTest;

// True when nobody else holds the lock on the file: the load or store has let go of it.
bool lockIsFree(const char* name = "save.dat")
{
    const int fd = open(name, O_RDONLY);
    if (fd < 0) return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

TEST_F(HighScoreFile, LoadTakesUpToFourLowOrderBytes)
{
    struct Case {
        const char* what;
        Bytes file;
        int32_t before, after;
    } cases[] = {
        {"two bytes", {0x10, 0x27}, 0, 10000},
        {"all ones", {0xFF, 0xFF, 0xFF, 0xFF}, 0, -1},
        {"six bytes", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, 0, 0x04030201},
        {"empty", {}, 0, 0},
        {"one byte keeps the high bytes", {0x2A}, 0x11223344, 0x1122332A},
        {"largest", {0xFF, 0xFF, 0xFF, 0x7F}, 5, INT32_MAX},
        {"smallest", {0x00, 0x00, 0x00, 0x80}, 5, INT32_MIN},
    };
    for (const Case& c : cases) {
        writeBytes(c.file);
        highScore = c.before;
        loadHighScore();
        EXPECT_EQ(highScore, c.after) << c.what;
        EXPECT_EQ(readBytes(), c.file) << c.what << ": a load writes nothing";
        EXPECT_TRUE(lockIsFree()) << c.what;
    }
    EXPECT_EQ(headless.alerts, 0);
}

TEST_F(HighScoreFile, MissingFileLoadsNothingAndCreatesNothing)
{
    highScore = 7;
    loadHighScore();
    EXPECT_EQ(highScore, 7);
    EXPECT_FALSE(exists());
}

TEST_F(HighScoreFile, StoreLeavesExactlyFourLittleEndianBytes)
{
    struct Case {
        const char* what;
        bool present;
        Bytes file;
        int32_t score;
        Bytes after;
    } cases[] = {
        {"missing file is created", false, {}, 100, {0x64, 0, 0, 0}},
        {"six bytes cut to four", true, {1, 2, 3, 4, 5, 6}, 10000, {0x10, 0x27, 0, 0}},
        {"two bytes grow to four", true, {9, 9}, 0x01020304, {4, 3, 2, 1}},
        {"empty file", true, {}, 100, {0x64, 0, 0, 0}},
        {"negative", true, {0, 0, 0, 0}, -2, {0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        unlink("save.dat");
        if (c.present) writeBytes(c.file);
        highScore = c.score;
        saveHighScore();
        EXPECT_EQ(readBytes(), c.after) << c.what;
        EXPECT_TRUE(lockIsFree()) << c.what;
        highScore = 0;
        loadHighScore();
        EXPECT_EQ(highScore, c.score) << c.what << ": loads back";
    }
    EXPECT_EQ(headless.alerts, 0);
}

TEST_F(HighScoreFile, SymbolicLinkToARegularFileIsFollowed)
{
    writeBytes({0x10, 0x27, 0, 0}, "real.dat");
    ASSERT_EQ(symlink("real.dat", "save.dat"), 0);
    loadHighScore();
    EXPECT_EQ(highScore, 10000);
    highScore = 20000;
    saveHighScore();
    EXPECT_EQ(readBytes("real.dat"), (Bytes{0x20, 0x4E, 0, 0}));
    struct stat st;
    ASSERT_EQ(lstat("save.dat", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself stays";
    EXPECT_EQ(headless.alerts, 0);
}

// A read-only file (no write permission for its owner) is loaded, since a load only reads, but never
// replaced, whoever runs the game: the store raises the alert with the game's own text and caption
// and a line saying why.
TEST_F(HighScoreFile, ReadOnlyFileLoadsButIsNeverWritten)
{
    const Bytes old = {0x10, 0x27, 0, 0};
    for (mode_t mode : {0444, 0400, 0464}) {
        writeBytes(old);
        ASSERT_EQ(chmod("save.dat", mode), 0);
        highScore = 0;
        loadHighScore();
        EXPECT_EQ(highScore, 10000) << std::oct << mode;
        headless.alerts = 0;
        highScore = 20000;
        saveHighScore();
        EXPECT_EQ(headless.alerts, 1) << std::oct << mode;
        EXPECT_EQ(headless.lastAlertText, "fuck");
        EXPECT_EQ(headless.lastAlertCaption, "shit feast");
        EXPECT_EQ(headless.lastAlertDetail, "save.dat is read-only");
        EXPECT_EQ(highScore, 20000) << "the new score stays in memory";
        ASSERT_EQ(chmod("save.dat", 0644), 0);
        EXPECT_EQ(readBytes(), old) << std::oct << mode;
    }
}

// A directory, a named pipe or a device under the name is a file that cannot be opened: the load is
// silent, the store alerts, and neither waits (a pipe with no writer would block an ordinary open).
TEST_F(HighScoreFile, NonRegularFileCannotBeOpened)
{
    struct Case {
        const char* what;
        int (*make)();
        const char* line;
        size_t count = 0;
    } cases[] = {
        {"directory", [] { return mkdir("save.dat", 0755); }, "save.dat is a directory"},
        {"named pipe", [] { return mkfifo("save.dat", 0644); }, "save.dat is not a regular file"},
        {"device", [] { return symlink("/dev/null", "save.dat"); }, "save.dat is not a regular file"},
    };
    for (const Case& c : cases) {
        std::error_code ignored;
        std::filesystem::remove_all("save.dat", ignored);
        ASSERT_EQ(c.make(), 0) << c.what;
        highScore = 5;
        headless.alerts = 0;
        loadHighScore();
        EXPECT_EQ(highScore, 5) << c.what;
        EXPECT_EQ(headless.alerts, 0) << c.what;
        highScore = 100;
        saveHighScore();
        EXPECT_EQ(headless.alerts, 1) << c.what;
        EXPECT_EQ(headless.lastAlertDetail, c.line) << c.what;
    }
}

// Another open file holding the lock all through (here a second one in this process, as a second copy
// of the game would hold it): a load takes nothing under a store's exclusive lock but reads beside
// another load's shared one; a store waits for neither, alerts and leaves the bytes alone. Once the
// lock is gone the store goes through.
TEST_F(HighScoreFile, LockHeldAllThroughMakesTheFileBusy)
{
    struct Case {
        const char* what;
        int lock;
        int32_t loaded;
    } cases[] = {
        {"held by a store", LOCK_EX, 0},
        {"held by a load", LOCK_SH, 10000},
    };
    const Bytes old = {0x10, 0x27, 0, 0, 0x55};
    for (const Case& c : cases) {
        writeBytes(old);
        const int holder = open("save.dat", O_RDONLY);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(flock(holder, c.lock | LOCK_NB), 0);
        headless.alerts = 0;
        highScore = 0;
        loadHighScore();
        EXPECT_EQ(highScore, c.loaded) << c.what;
        EXPECT_EQ(headless.alerts, 0) << c.what;
        highScore = 100;
        saveHighScore();
        EXPECT_EQ(headless.alerts, 1) << c.what;
        EXPECT_EQ(headless.lastAlertDetail, "save.dat is in use by another game") << c.what;
        EXPECT_EQ(readBytes(), old) << c.what;

        close(holder);
        saveHighScore();
        EXPECT_EQ(headless.alerts, 1) << c.what;
        EXPECT_EQ(readBytes(), (Bytes{0x64, 0, 0, 0})) << c.what;
    }
}

// A lock that another copy lets go of within a moment is waited for: a child process takes the lock,
// says so, and lets go after about 50 ms, during which the load or the store begins.
TEST_F(HighScoreFile, LockLetGoOfSoonIsWaitedFor)
{
    for (const bool store : {false, true}) {
        writeBytes({0x10, 0x27, 0, 0});
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int fd = open("save.dat", O_RDONLY);
            const bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
            const char said = locked ? 'y' : 'n';
            if (write(ready[1], &said, 1) != 1) _exit(1);
            usleep(50 * 1000);
            _exit(0);
        }
        close(ready[1]);
        char said = 0;
        ASSERT_EQ(read(ready[0], &said, 1), 1);
        close(ready[0]);
        ASSERT_EQ(said, 'y');
        EXPECT_FALSE(lockIsFree()) << "the child holds the lock";
        highScore = 0;
        if (store) {
            highScore = 20000;
            saveHighScore();
            EXPECT_EQ(readBytes(), (Bytes{0x20, 0x4E, 0, 0}));
        } else {
            loadHighScore();
            EXPECT_EQ(highScore, 10000);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(headless.alerts, 0) << (store ? "store" : "load");
    }
}

// A file size limit makes the write fail part way. The store is whole or not at all: an existing file
// gets its bytes and its length back, a file the store created is removed again, and the alert says
// why. The game lives on (the limit's signal would otherwise end it), with the signal's handling put
// back. A limit with room for the four bytes stores as usual.
TEST_F(HighScoreFile, FileSizeLimitPutsTheOldFileBack)
{
    struct Case {
        const char* what;
        bool present;
        Bytes file;
        rlim_t limit;
        bool stored;
    } cases[] = {
        {"new file", false, {}, 2, false},
        {"new file, no room at all", false, {}, 0, false},
        {"four bytes", true, {0x10, 0x27, 0, 0}, 2, false},
        {"two bytes would grow", true, {0x10, 0x27}, 3, false},
        {"six bytes", true, {1, 2, 3, 4, 5, 6}, 2, false},
        {"room for four", true, {1, 2, 3, 4, 5, 6}, 4, true},
    };
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink("save.dat");
        if (c.present) writeBytes(c.file);
        headless.alerts = 0;
        struct rlimit tiny = saved;
        tiny.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        highScore = 79609;  // F9 36 01 00
        saveHighScore();
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

        if (c.stored) {
            EXPECT_EQ(headless.alerts, 0);
            EXPECT_EQ(readBytes(), (Bytes{0xF9, 0x36, 0x01, 0}));
        } else {
            EXPECT_EQ(headless.alerts, 1);
            EXPECT_EQ(headless.lastAlertDetail, "could not write save.dat: file size limit reached");
            EXPECT_EQ(exists(), c.present) << "a file the store made is removed";
            if (c.present) {
                EXPECT_EQ(readBytes(), c.file);
            }
        }
        EXPECT_TRUE(!exists() || lockIsFree());
        struct sigaction now;
        ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

// A file the store creates is its own to write whatever the umask left of its mode; the owner's write
// bit missing from it then marks it read-only for the stores after.
TEST_F(HighScoreFile, FileCreatedWithoutOwnerWriteIsStillStored)
{
    const mode_t before = umask(0277);
    highScore = 100;
    saveHighScore();
    umask(before);
    EXPECT_EQ(headless.alerts, 0);
    EXPECT_EQ(readBytes(), (Bytes{0x64, 0, 0, 0}));
    highScore = 200;
    saveHighScore();
    EXPECT_EQ(headless.lastAlertDetail, "save.dat is read-only");
}

// Where the system refuses the file, the line names the step and gives the system's own words.
TEST_F(HighScoreFile, RefusedCreateSaysPermissionDenied)
{
    if (geteuid() == 0) GTEST_SKIP() << "the superuser may create files in any directory";
    ASSERT_EQ(chmod(".", 0555), 0);
    highScore = 100;
    saveHighScore();
    ASSERT_EQ(chmod(".", 0755), 0);
    EXPECT_EQ(headless.alerts, 1);
    EXPECT_EQ(headless.lastAlertDetail, "could not create save.dat: Permission denied");
    EXPECT_FALSE(exists());
}

TEST(StoreFailureLine, SaysWhatFailedInPlainWords)
{
    struct Case {
        ScoreFileFault fault;
        int error;
        const char* line;
        size_t count = 0;
    } cases[] = {
        {ScoreFileFault::WriteFailed, ENOSPC, "could not write save.dat: No space left on device"},
        {ScoreFileFault::WriteFailed, EDQUOT, "could not write save.dat: Disk quota exceeded"},
        {ScoreFileFault::WriteFailed, 0, "could not write all of save.dat"},
        {ScoreFileFault::CreateFailed, EROFS, "could not create save.dat: Read-only file system"},
        {ScoreFileFault::OpenFailed, EACCES, "could not open save.dat: Permission denied"},
        {ScoreFileFault::ReadFailed, EIO, "could not read save.dat: Input/output error"},
        {ScoreFileFault::NotScoreFile, 0, "save.dat is not a score file: 100004 bytes", 100004},
    };
    for (const Case& c : cases) EXPECT_EQ(storeFailureLine({c.fault, c.error, c.count}), c.line);
}

}  // namespace
