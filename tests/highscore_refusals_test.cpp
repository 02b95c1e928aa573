// The high-score file refused: read-only, no regular file, a file size limit, a directory that will not
// take it; the store's alert and its line saying why.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/highscore.h"
#include "console/headless/headless.h"
#include "workdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

using HighScoreFile = WorkDirTest;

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
        {"three bytes would grow", true, {3, 2, 1}, 2, false},
        {"room for four", true, {3, 2, 1}, 4, true},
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
    } cases[] = {
        {ScoreFileFault::WriteFailed, ENOSPC, "could not write save.dat: No space left on device"},
        {ScoreFileFault::WriteFailed, EDQUOT, "could not write save.dat: Disk quota exceeded"},
        {ScoreFileFault::WriteFailed, 0, "could not write all of save.dat"},
        {ScoreFileFault::CreateFailed, EROFS, "could not create save.dat: Read-only file system"},
        {ScoreFileFault::OpenFailed, EACCES, "could not open save.dat: Permission denied"},
        {ScoreFileFault::ReadFailed, EIO, "could not read save.dat: Input/output error"},
        {ScoreFileFault::DanglingLink, 0, "save.dat is a link to a missing file"},
    };
    for (const Case& c : cases) EXPECT_EQ(storeFailureLine({c.fault, c.error, 0, 0}), c.line);
    EXPECT_EQ(storeFailureLine({ScoreFileFault::TooLong, 0, 0, 100004}),
              "save.dat is not a score file: 100004 bytes");
    EXPECT_EQ(storeFailureLine({ScoreFileFault::Kept, 0, 0, 0}), "");
}

}  // namespace
