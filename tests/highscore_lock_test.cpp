// The high-score file's lock: another game holding it all through, or letting go of it within a moment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/highscore.h"
#include "console/headless/headless.h"
#include "workdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

using HighScoreFile = WorkDirTest;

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
        {"held by a load", LOCK_SH, 16},
    };
    const Bytes old = {0x10, 0, 0, 0};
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

}  // namespace
