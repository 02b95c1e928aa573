// The high-score file's bytes: what a load takes from "save.dat", what a store leaves, a link followed,
// and what every kind of file under the name keeps through a game.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/highscore.h"
#include "console/headless/headless.h"
#include "workdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

using HighScoreFile = WorkDirTest;

// The bytes read replace the low-order bytes of the score in memory, and the rest keep their
// value: 0x2A over 0x11223344 gives 0x1122332A. Bytes after the fourth are ignored, and the result
// is signed, so four 0xFF bytes give -1.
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
    // The count is not reset between the cases, so an alert in any of them fails here.
    EXPECT_EQ(headless.alerts, 0);
}

// The score in memory starts at 7, not 0, to tell a load that leaves it alone from one that clears
// it.
TEST_F(HighScoreFile, MissingFileLoadsNothingAndCreatesNothing)
{
    highScore = 7;
    loadHighScore();
    EXPECT_EQ(highScore, 7);
    EXPECT_FALSE(exists());
}

// Scores compare as signed numbers: -2 replaces 0x80000000, the lowest value, though as unsigned
// it would be the other way only by chance of these bits. The two bytes 9, 9 make 2313, well below
// 0x01020304.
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
        {"two bytes grow to four", true, {9, 9}, 0x01020304, {4, 3, 2, 1}},
        {"empty file", true, {}, 100, {0x64, 0, 0, 0}},
        {"negative over a lower one", true, {0, 0, 0, 0x80}, -2, {0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        unlink("save.dat");
        if (c.present) writeBytes(c.file);
        highScore = c.score;
        saveHighScore();
        EXPECT_EQ(readBytes(), c.after) << c.what;
        EXPECT_TRUE(lockIsFree()) << c.what;
        // Clearing the score first proves that the value comes back from the file and not from
        // memory.
        highScore = 0;
        loadHighScore();
        EXPECT_EQ(highScore, c.score) << c.what << ": loads back";
    }
    EXPECT_EQ(headless.alerts, 0);
}

// Both directions go through the link: 0x2710 loads as 10000, and 20000 is stored in real.dat as
// 20 4E 00 00.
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
    // lstat looks at the link itself, where stat would report on real.dat. A store that put a new
    // file in place of save.dat would fail here.
    ASSERT_EQ(lstat("save.dat", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself stays";
    EXPECT_EQ(headless.alerts, 0);
}

// What kind of thing "save.dat" is, what the title shows of it, what it holds after a game scoring
// 100 and whether the alert says why it was not written. A file longer than four bytes is some other
// program's and is never written; a link is followed; a better score that another game stored while
// this one played (or held the lock through the title) is never overwritten, and keeps quiet.
TEST_F(HighScoreFile, EveryKindOfScoreFileKeepsWhatItHolds)
{
    // The first four bytes make 1, so the title shows 1 and a score of 100 beats it. The store is
    // then refused for the file's length, not for its score.
    Bytes foreign(100004, 0x41);
    foreign[0] = 1, foreign[1] = 0, foreign[2] = 0, foreign[3] = 0;
    // The first four letters, "reme", load as 0x656D6572, far more than 100. The game's score is
    // therefore no better, and the text stays as it is without an alert.
    const std::string notes = "remember: the meeting is on Thursday\n";
    const Bytes text(notes.begin(), notes.end());
    const Bytes best = {0x50, 0xC3, 0, 0};  // 50000
    struct Case {
        const char* what;
        // The two byte vectors are passed in because a lambda that captures locals cannot become a
        // plain function pointer.
        void (*make)(const Bytes& foreign, const Bytes& text);
        int32_t shown;     // by the title
        void (*during)();  // between the title and the store: another game's doing
        const char* file;  // what is checked afterwards
        // An empty value means that the file must not exist afterwards, not that it has no bytes.
        Bytes after;
        const char* alert;  // nullptr: none
    } cases[] = {
        {"a long file of another program's", [](const Bytes& f, const Bytes&) { writeBytes(f); }, 1, nullptr,
         "save.dat", foreign, "save.dat is not a score file: 100004 bytes"},
        {"a link to a four-byte file",
         [](const Bytes&, const Bytes&) {
             writeBytes({0x32, 0, 0, 0}, "real.dat");
             EXPECT_EQ(symlink("real.dat", "save.dat"), 0);
         },
         50,
         nullptr,
         "real.dat",
         {0x64, 0, 0, 0},
         nullptr},
        {"a link to a text",
         [](const Bytes&, const Bytes& t) {
             EXPECT_EQ(mkdir("elsewhere", 0755), 0);
             writeBytes(t, "elsewhere/notes.txt");
             EXPECT_EQ(symlink("elsewhere/notes.txt", "save.dat"), 0);
         },
         0x656D6572, nullptr, "elsewhere/notes.txt", text, nullptr},
        {"a link to a missing file",
         [](const Bytes&, const Bytes&) { EXPECT_EQ(symlink("new.dat", "save.dat"), 0); },
         0,
         nullptr,
         "new.dat",
         {},
         "save.dat is a link to a missing file"},
        {"no file, a better score stored during play", [](const Bytes&, const Bytes&) {}, 0,
         [] {
             // The title has already shown 0, so 100 beats the score in memory but not the 50000
             // now on disk. The store has to look at the file again to notice.
             writeBytes({0x50, 0xC3, 0, 0});
         },
         "save.dat", best, nullptr},
        {"a better score held under a lock at the title",
         [](const Bytes&, const Bytes&) {
             // The 50000 is there before the load, but the lock hides it and the title shows 0.
             // The store, made after the lock is gone, must still find it.
             writeBytes({0x50, 0xC3, 0, 0});
         },
         0, nullptr, "save.dat", best, nullptr},
        {"a short file, a better one stored during play",
         [](const Bytes&, const Bytes&) { writeBytes({0x0A}); }, 10,
         [] {
             writeBytes({0x50, 0xC3, 0, 0});
         },
         "save.dat", best, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // Each case starts without the last one's leftovers. remove_all deletes a link rather than
        // its target, and a name that is not there is no error.
        for (const char* name : {"save.dat", "real.dat", "new.dat", "elsewhere"})
            std::filesystem::remove_all(name, ignored);
        c.make(foreign, text);
        // The lock is taken for the case whose description contains "lock", so rewording a
        // description can change what its case tests.
        const bool held = std::string(c.what).find("lock") != std::string::npos;
        int holder = -1;
        if (held) {
            // A flock lock belongs to the open file, so this separate open conflicts with the
            // load's own even within one process.
            holder = open("save.dat", O_RDONLY);
            ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        highScore = 0;
        headless.alerts = 0;
        loadHighScore();
        // Closing the file drops the lock before the store, which would otherwise find the file
        // busy and alert.
        if (holder >= 0) close(holder);
        EXPECT_EQ(highScore, c.shown);
        if (c.during) c.during();
        storeBetterScore(100);
        if (c.after.empty()) {
            EXPECT_FALSE(exists(c.file)) << "nothing created through the link";
        } else {
            EXPECT_EQ(readBytes(c.file), c.after);
        }
        EXPECT_EQ(headless.alerts, c.alert ? 1 : 0);
        if (c.alert) {
            EXPECT_EQ(headless.lastAlertDetail, c.alert);
        }
        // The std::string makes this a comparison of text; two plain char pointers would be
        // compared by address.
        if (c.file == std::string("real.dat") || c.file == std::string("elsewhere/notes.txt")) {
            struct stat st;
            ASSERT_EQ(lstat("save.dat", &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself stays";
        }
    }
}

}  // namespace
