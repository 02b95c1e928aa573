// The high-score file: what a load takes from "save.dat", what a store leaves, and when it alerts.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/highscore.h"
#include "console/headless.h"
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

// A read-only file (no write permission for its owner) is neither loaded nor replaced, whoever runs
// the game; the store raises the alert with the game's own text and caption.
TEST_F(HighScoreFile, ReadOnlyFileIsNotLoadedAndStoreAlerts)
{
    const Bytes old = {0x10, 0x27, 0, 0};
    for (mode_t mode : {0444, 0400, 0044}) {
        writeBytes(old);
        ASSERT_EQ(chmod("save.dat", mode), 0);
        highScore = 0;
        loadHighScore();
        EXPECT_EQ(highScore, 0) << std::oct << mode;
        headless.alerts = 0;
        highScore = 20000;
        saveHighScore();
        EXPECT_EQ(headless.alerts, 1) << std::oct << mode;
        EXPECT_EQ(headless.lastAlertText, "fuck");
        EXPECT_EQ(headless.lastAlertCaption, "shit feast");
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
    } cases[] = {
        {"directory", [] { return mkdir("save.dat", 0755); }},
        {"named pipe", [] { return mkfifo("save.dat", 0644); }},
        {"device", [] { return symlink("/dev/null", "save.dat"); }},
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
    }
}

// The file is not shared: while another open file (here a second one in this process, as a second
// copy of the game would hold it) has the lock, a load takes nothing and a store alerts and leaves
// the bytes alone. Once the lock is gone the store goes through.
TEST_F(HighScoreFile, LockedFileIsNotSharedUntilReleased)
{
    const Bytes old = {0x10, 0x27, 0, 0, 0x55};
    writeBytes(old);
    const int holder = open("save.dat", O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);

    loadHighScore();
    EXPECT_EQ(highScore, 0);
    EXPECT_EQ(headless.alerts, 0);
    highScore = 100;
    saveHighScore();
    EXPECT_EQ(headless.alerts, 1);
    EXPECT_EQ(readBytes(), old);

    close(holder);
    saveHighScore();
    EXPECT_EQ(headless.alerts, 1);
    EXPECT_EQ(readBytes(), (Bytes{0x64, 0, 0, 0}));
}

// A file size limit below four bytes makes the write come up short; that is silent, and the game
// must live on (the limit's signal would otherwise end it), with the signal's handling put back.
TEST_F(HighScoreFile, FileSizeLimitIsSilentAndDoesNotKill)
{
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    highScore = 100;
    saveHighScore();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_EQ(headless.alerts, 0);
    EXPECT_LE(readBytes().size(), 2u);
    struct sigaction now;
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
