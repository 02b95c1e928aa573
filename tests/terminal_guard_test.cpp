// Unit tests of the terminal guard: the capability strings it keeps, and its keyboard watch and the
// frame's sleep on a pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

#include "system/posix/terminal_guard.h"

TEST(TerminalGuard, CapabilitiesAreCopiedWithoutPaddingAndOnlyWhole)
{
    const struct {
        const char* capability;
        size_t room;
        const char* result;
    } cases[] = {
        {"\033[?1049l", 64, "\033[?1049l"},
        {"\033[H$<5>\033[2J", 64, "\033[H\033[2J"},
        {"$<2*/>x$<100>", 64, "x"},
        {"a$<b", 64, "a$<b"},  // no closing mark: not padding
        {"\033[?25h", 3, ""},  // does not fit: left out whole
        {nullptr, 64, ""},
        {reinterpret_cast<const char*>(-1), 64, ""},  // what curses returns for a non-string capability
    };
    for (const auto& c : cases) {
        char buf[64];
        const size_t length = appendCapability(buf, 0, c.room, c.capability);
        EXPECT_EQ(std::string(buf, length), c.result);
    }
    char buf[8];
    size_t length = appendCapability(buf, 0, sizeof buf, "abc");
    length = appendCapability(buf, length, sizeof buf, "defgh");
    length = appendCapability(buf, length, sizeof buf, "i");
    EXPECT_EQ(std::string(buf, length), "abcdefgh");
}

namespace {

// Input reaches readers, and the watch, key by key, as curses sets it up; a terminal that waits for a
// whole line signals nothing before it.
void keysOneAtATime(int fd)
{
    termios modes;
    tcgetattr(fd, &modes);
    cfmakeraw(&modes);
    tcsetattr(fd, TCSANOW, &modes);
}

// A pseudo-terminal whose slave end is standard input for the test's life; the watch is given up at
// its end, and standard input put back.
struct KeyboardOnPty : testing::Test {
    int master = -1, slave = -1, savedIn = -1;

    void SetUp() override
    {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        keysOneAtATime(slave);
        savedIn = dup(STDIN_FILENO);
        dup2(slave, STDIN_FILENO);
    }
    void TearDown() override
    {
        guardDisarm();
        dup2(savedIn, STDIN_FILENO);
        close(savedIn);
        close(slave);
        if (master >= 0) close(master);
    }
    void type(const char* bytes)
    {
        ASSERT_EQ(write(master, bytes, std::strlen(bytes)), ssize_t(std::strlen(bytes)));
    }
};

// Takes the notice, waiting up to two seconds for one to come.
bool noticeWithin2s()
{
    for (int i = 0; i < 200; ++i) {
        if (guardTakeKeyboardNotice()) return true;
        timespec pause{0, 10000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

volatile sig_atomic_t cursesResizes = 0;
void countResize(int) { cursesResizes = cursesResizes + 1; }

timespec monotonicIn(long ns)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_nsec += ns;
    t.tv_sec += t.tv_nsec / 1000000000;
    t.tv_nsec %= 1000000000;
    return t;
}

}  // namespace

TEST_F(KeyboardOnPty, EachArrivalOfInputLeavesOneNoticeAndNothingElseDoes)
{
    // Whatever signals the game was started with blocked, the watch's own gets through.
    sigset_t urgent;
    sigemptyset(&urgent);
    sigaddset(&urgent, guardKeyboardSignal());
    sigprocmask(SIG_BLOCK, &urgent, nullptr);
    ASSERT_TRUE(guardWatchKeyboard());
    EXPECT_FALSE(fcntl(STDIN_FILENO, F_GETFL) & O_ASYNC)
        << "the descriptor shared with the shell is left as it was";
    EXPECT_TRUE(guardTakeKeyboardNotice()) << "the first read of all looks";
    EXPECT_FALSE(guardTakeKeyboardNotice());
    timespec pause{0, 50000000};
    nanosleep(&pause, nullptr);
    EXPECT_FALSE(guardTakeKeyboardNotice()) << "a notice without input";

    type("6");
    EXPECT_TRUE(noticeWithin2s());
    EXPECT_FALSE(guardTakeKeyboardNotice()) << "one notice per arrival, taken once";
    guardNoteKeyboard();  // a read gave something: the next looks again
    EXPECT_TRUE(guardTakeKeyboardNotice());
    type("\033[A");
    EXPECT_TRUE(noticeWithin2s());
}

// A read takes every byte that waits, and tells where each arrival of input among them ended and
// when it came: a key written 30 ms after an Esc is an arrival of its own, told 30 ms later. (The
// terminal may tell the bytes of one write one by one; they then come within a moment.)
TEST_F(KeyboardOnPty, AReadTellsWhereEachArrivalOfInputEnded)
{
    ASSERT_TRUE(guardWatchKeyboard());
    guardTakeKeyboardNotice();
    unsigned char bytes[64];
    InputArrival arrivals[8];
    int count = -1;
    EXPECT_EQ(guardReadInput(bytes, sizeof bytes, arrivals, 8, count), 0) << "nothing waits";
    EXPECT_EQ(count, 0);
    type("555\033");
    ASSERT_TRUE(noticeWithin2s());
    timespec pause{0, 30000000};
    nanosleep(&pause, nullptr);
    type(" ");
    ASSERT_TRUE(noticeWithin2s());
    ASSERT_EQ(guardReadInput(bytes, sizeof bytes, arrivals, 8, count), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "555\033 ");
    ASSERT_GE(count, 2);
    EXPECT_EQ(arrivals[count - 1].end, 5u);
    EXPECT_EQ(arrivals[count - 2].end, 4u) << "the Esc's arrival ends before the Space";
    EXPECT_GE(arrivals[count - 1].ms - arrivals[count - 2].ms, 25) << "the Space came later";
    EXPECT_LT(arrivals[count - 2].ms - arrivals[0].ms, 25) << "one write came within a moment";
    // Room for less than waits: the rest, and its arrival, come with the next read.
    type("abcd");
    ASSERT_TRUE(noticeWithin2s());
    ASSERT_EQ(guardReadInput(bytes, 2, arrivals, 8, count), 2);
    ASSERT_GE(count, 1);
    EXPECT_EQ(arrivals[count - 1].end, 2u) << "cut where the read ended";
    ASSERT_EQ(guardReadInput(bytes, sizeof bytes, arrivals, 8, count), 2);
    ASSERT_GE(count, 1);
    EXPECT_EQ(arrivals[count - 1].end, 2u);
}

TEST_F(KeyboardOnPty, ResizesLeaveANoticeAndStillReachCursesHandler)
{
    struct sigaction curses {
    }, before{};
    curses.sa_handler = countResize;
    sigemptyset(&curses.sa_mask);
    sigaction(SIGWINCH, &curses, &before);
    cursesResizes = 0;
    ASSERT_TRUE(guardWatchKeyboard());
    guardTakeKeyboardNotice();
    raise(SIGWINCH);
    EXPECT_TRUE(guardTakeKeyboardNotice());
    EXPECT_EQ(cursesResizes, 1);
    guardDisarm();  // gives curses its handler back
    raise(SIGWINCH);
    EXPECT_EQ(cursesResizes, 2);
    EXPECT_TRUE(guardTakeKeyboardNotice() && guardTakeKeyboardNotice()) << "unwatched: always a notice";
    sigaction(SIGWINCH, &before, nullptr);
}

TEST(KeyboardWatch, WithoutATerminalEveryReadIsMade)
{
    const int savedIn = dup(STDIN_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    EXPECT_FALSE(guardWatchKeyboard());
    EXPECT_TRUE(guardTakeKeyboardNotice());
    EXPECT_TRUE(guardTakeKeyboardNotice());
    dup2(savedIn, STDIN_FILENO);
    close(savedIn);
    close(null);
}

TEST_F(KeyboardOnPty, SleepsKeepTheirMomentWhileTheTerminalIsThere)
{
    ASSERT_TRUE(guardWatchKeyboard());
    for (int i = 0; i < 40; ++i) {
        const timespec wake = monotonicIn(2000000);
        guardSleepUntil(wake);
        const timespec now = monotonicIn(0);
        EXPECT_TRUE(now.tv_sec > wake.tv_sec || (now.tv_sec == wake.tv_sec && now.tv_nsec >= wake.tv_nsec));
    }
}

namespace {

// In a child of its own, which alone holds the master end: closing it hangs the terminal up.
void sleepOnATerminalThatHangsUp()
{
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::exit(2);
    dup2(slave, STDIN_FILENO);
    if (!guardWatchKeyboard()) std::exit(3);
    close(master);
    for (int i = 0; i < 100; ++i) guardSleepUntil(monotonicIn(2000000));
    std::exit(0);
}

}  // namespace

TEST(KeyboardWatch, SleepsFindATerminalHungUpAndEndAsAHangUpDoes)
{
    EXPECT_EXIT(sleepOnATerminalThatHangsUp(), testing::KilledBySignal(SIGHUP), "");
}
