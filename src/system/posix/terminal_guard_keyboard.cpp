// The terminal guard's keyboard watch and the frame's wait.
//
// The keyboard watch: the terminal signals every arrival of input through the guard's own descriptor
// of it (O_ASYNC; on Linux with SIGURG in place of SIGIO), and the handler leaves a notice; so does
// every resize (passed on to curses's handler) and every return from a stop. No notice, no input: the
// frame's key read is then known to find nothing and is not made.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "system/posix/terminal_guard.h"
#include "system/posix/terminal_guard_private.h"

namespace terminal_guard {

KeyboardWatch watch{false, -1, {}, 0};
volatile sig_atomic_t keyboardNotice = 1;

int64_t monotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace terminal_guard

using namespace terminal_guard;

namespace {

// A plain sleep costs less than a wait on the terminal, and a hang-up, once it has happened, shows at
// the next wait: one sleep in so many is a wait.
constexpr int SleepsPerHangUpLook = 16;

// Where each arrival of input ends in the terminal's byte stream, counted from the watch's start, as
// onInput saw it: the bytes read so far and those still waiting then. Written by onInput, and by
// guardReadInput with the input signal held back.
struct ArrivalLog {
    struct Entry {
        unsigned long long end;
        long long ms;
    };
    static constexpr int Size = 64;
    Entry entries[Size];
    int count;
    unsigned long long bytesRead;  // guardReadInput: every byte read from the terminal since the start
};
ArrivalLog arrivalLog{};

// The input signal, when it is one that ends the game, ends it again as the others do once the
// keyboard is not watched.
void endOnInputSignalAgain()
{
    if (guard.handlersInstalled)
        for (int i = 0; i < guard.endSignalCount; ++i)
            if (guard.endSignals[i] == InputSignal) setDisposition(InputSignal, onEndSignal, 0);
}

void onInput(int, siginfo_t* info, void*)
{
#if defined(QUENDRAX_HAVE_SETSIG)
    // The terminal also signals room to write again after a full buffer; that is no input.
    if (info->si_code == POLL_OUT) return;
#else
    (void)info;  // without a chosen signal, its cause is not told: every signal may be input
#endif
    keyboardNotice = 1;
    const int savedErrno = errno;
    int waiting = 0;
    if (ioctl(watch.fd, FIONREAD, &waiting) != 0) waiting = 0;
    const ArrivalLog::Entry entry{arrivalLog.bytesRead + static_cast<unsigned>(waiting), monotonicMs()};
    // One write may be told byte by byte, each time with all of it waiting: one arrival. A full log
    // runs the newest arrivals together: no boundary is made where none was.
    if (arrivalLog.count > 0 && arrivalLog.entries[arrivalLog.count - 1].end == entry.end) {
    } else if (arrivalLog.count < ArrivalLog::Size) arrivalLog.entries[arrivalLog.count++] = entry;
    else arrivalLog.entries[ArrivalLog::Size - 1] = entry;
    errno = savedErrno;
}

void onResize(int sig, siginfo_t* info, void* context)
{
    keyboardNotice = 1;  // the next read hands curses's resize on
    const struct sigaction& before = watch.resizeBefore;
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) before.sa_sigaction(sig, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
    }
}

}  // namespace

void terminal_guard::stopWatchingKeyboard()
{
    if (!watch.watched) return;
    watch.watched = false;
    sigaction(SIGWINCH, &watch.resizeBefore, nullptr);
    close(watch.fd);
    watch.fd = -1;
    endOnInputSignalAgain();
}

int guardKeyboardSignal() { return InputSignal; }

bool guardWatchKeyboard()
{
    if (watch.watched) return true;
    const char* name = ttyname(STDIN_FILENO);
    if (!name) return false;
    const int fd = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct sigaction input;
    std::memset(&input, 0, sizeof input);
    input.sa_sigaction = onInput;
    sigemptyset(&input.sa_mask);
    input.sa_flags = SA_SIGINFO | SA_RESTART;
    // The signal is chosen before the watch starts: a terminal sends its signals to its foreground
    // process group until it is told the game's own number.
    const int flags = fcntl(fd, F_GETFL);
    bool ok = flags >= 0 && sigaction(InputSignal, &input, nullptr) == 0;
#if defined(QUENDRAX_HAVE_SETSIG)
    ok = ok && fcntl(fd, F_SETSIG, InputSignal) == 0;
#endif
    // The owner first: input that comes before it is known signals no one. Reads of the guard's own
    // descriptor never wait.
    ok = ok && fcntl(fd, F_SETOWN, getpid()) == 0 && fcntl(fd, F_SETFL, flags | O_ASYNC | O_NONBLOCK) == 0;
    if (!ok) {
        close(fd);
        endOnInputSignalAgain();
        return false;
    }
    unblock(InputSignal);  // a mask inherited from whoever started the game would hold every notice back
    // The guard's resize handler takes curses's place with curses's own flags and mask.
    sigaction(SIGWINCH, nullptr, &watch.resizeBefore);
    struct sigaction resize = watch.resizeBefore;
    resize.sa_sigaction = onResize;
    resize.sa_flags = (watch.resizeBefore.sa_flags & SA_RESTART) | SA_SIGINFO;
    sigaction(SIGWINCH, &resize, nullptr);
    watch.watched = true;
    watch.fd = fd;
    watch.sleepsToLook = SleepsPerHangUpLook;
    keyboardNotice = 1;
    return true;
}

bool guardTakeKeyboardNotice()
{
    if (!watch.watched) return true;
    if (!keyboardNotice) return false;
    keyboardNotice = 0;  // before the read: a notice that comes from now on is kept for the next one
    return true;
}

void guardNoteKeyboard() { keyboardNotice = 1; }

long guardReadInput(unsigned char* bytes, size_t size, InputArrival* arrivals, int maxArrivals,
                    int& arrivalCount)
{
    arrivalCount = 0;
    if (size == 0 || maxArrivals <= 0) return 0;
    // Unwatched, standard input is read only when it holds something: its descriptor is the shell's
    // too, and is left blocking.
    const int fd = watch.watched ? watch.fd : STDIN_FILENO;
    if (!watch.watched) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return 0;
        if (!(p.revents & POLLIN)) return -1;
    }
    // The log and the count of bytes read change together, so that an arrival told meanwhile is
    // placed right.
    sigset_t input, before;
    sigemptyset(&input);
    sigaddset(&input, InputSignal);
    sigprocmask(SIG_BLOCK, &input, &before);
    ssize_t n;
    do n = read(fd, bytes, size);
    while (n < 0 && errno == EINTR);
    const bool nothing = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (n <= 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return nothing ? 0 : -1;  // a terminal that reads as ended, or fails, has hung up
    }
    const unsigned long long start = arrivalLog.bytesRead;
    arrivalLog.bytesRead += static_cast<unsigned long long>(n);
    int kept = 0;
    for (int i = 0; i < arrivalLog.count; ++i) {
        const ArrivalLog::Entry& e = arrivalLog.entries[i];
        if (e.end <= start) continue;  // its bytes were read before
        if (e.end > arrivalLog.bytesRead) {
            arrivalLog.entries[kept++] = e;  // its bytes are still to be read
            continue;
        }
        const size_t end = static_cast<size_t>(e.end - start);
        if (arrivalCount > 0 && arrivals[arrivalCount - 1].end == end) continue;
        if (arrivalCount < maxArrivals) arrivals[arrivalCount++] = {end, e.ms};
        else arrivals[maxArrivals - 1] = {end, e.ms};
    }
    arrivalLog.count = kept;
    // Bytes whose arrival the watch has not told yet (or cannot tell: unwatched) came last.
    if (arrivalCount == 0 || arrivals[arrivalCount - 1].end != static_cast<size_t>(n)) {
        const InputArrival rest{static_cast<size_t>(n), monotonicMs()};
        if (arrivalCount < maxArrivals) arrivals[arrivalCount++] = rest;
        else arrivals[maxArrivals - 1] = rest;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return static_cast<long>(n);
}

void guardDropInput()
{
    sigset_t input, before;
    sigemptyset(&input);
    sigaddset(&input, InputSignal);
    sigprocmask(SIG_BLOCK, &input, &before);
    tcflush(STDIN_FILENO, TCIFLUSH);
    arrivalLog.count = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void guardSleepUntil(const timespec& wake)
{
    const bool look = watch.watched && --watch.sleepsToLook <= 0;
#if defined(QUENDRAX_HAVE_CLOCK_NANOSLEEP)
    if (!look) {
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        return;
    }
#endif
    if (look) watch.sleepsToLook = SleepsPerHangUpLook;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t restNs =
        (static_cast<int64_t>(wake.tv_sec) - now.tv_sec) * 1000000000 + (wake.tv_nsec - now.tv_nsec);
    if (restNs <= 0) return;
    const timespec rest{static_cast<time_t>(restNs / 1000000000), static_cast<long>(restNs % 1000000000)};
    if (!look) {
        nanosleep(&rest, nullptr);
        return;
    }
    // No events asked for: only a hang-up or an error ends the wait early.
    pollfd p{STDIN_FILENO, 0, 0};
#if defined(QUENDRAX_HAVE_PPOLL)
    const int ready = ppoll(&p, 1, &rest, nullptr);
#else
    // A wait in whole milliseconds, rounded up so that it never wakes before the moment.
    const int ready = poll(&p, 1, static_cast<int>((restNs + 999999) / 1000000));
#endif
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) guardEndAsHangUp();
}
