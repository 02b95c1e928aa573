// The curses console's frame waits: a sleep to the start of the target millisecond through the terminal
// guard, which now and then waits on the terminal instead and ends the game on a hang-up; and a wait on
// the terminal to that moment that input ends at once.
#include <poll.h>

#include <ctime>

#include "console/console.h"
#include "console/curses/curses_private.h"
#include "system/clock.h"
#include "system/posix/terminal_guard.h"

using namespace curses_console;

namespace {

// The monotonic clock's moment at which the count reaches target, the start of that millisecond;
// false when target is reached or not ahead within a second. The system's millisecond is read first,
// then the count: should a millisecond pass between the two readings, the wake comes a millisecond
// early, and the frame's wait simply waits once more.
bool wakeAt(uint32_t target, timespec& wake)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint32_t ahead = target - tickCount();  // wraps like the count
    if (ahead == 0 || ahead > 1000) return false;
    const uint64_t nowMs =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    const uint64_t wakeNs = (nowMs + ahead) * 1000000u;
    wake = timespec{static_cast<time_t>(wakeNs / 1000000000u), static_cast<long>(wakeNs % 1000000000u)};
    return true;
}

}  // namespace

void waitUntil(uint32_t target)
{
    timespec wake;
    if (wakeAt(target, wake)) guardSleepUntil(wake);
}

bool waitForKeyUntil(uint32_t target)
{
    timespec wake;
    if (!wakeAt(target, wake)) return false;
    if (con.inputHeld) {
        // An arrival held for the rest of its sequence: the next read hands it on once the rest has had
        // its time, or with the rest; until then a read gives nothing, and is not worth a wake.
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t restNs = static_cast<int64_t>(now.tv_nsec) + EscapeRestMs * 1000000;
        const timespec rest{now.tv_sec + static_cast<time_t>(restNs / 1000000000),
                            static_cast<long>(restNs % 1000000000)};
        const bool restFirst =
            rest.tv_sec < wake.tv_sec || (rest.tv_sec == wake.tv_sec && rest.tv_nsec < wake.tv_nsec);
        guardSleepUntil(restFirst ? rest : wake);
        return true;
    }
    // What the console holds already: arrivals not yet handed to curses, or bytes curses has still to
    // take from its pipe (the keyboard watch leaves a notice for these; a terminal not watched does not).
    if (con.arrivalCount > 0) return true;
    pollfd p{con.keyPipe[0], POLLIN, 0};
    if (con.keyPipe[0] >= 0 && poll(&p, 1, 0) > 0) return true;
    return guardWaitForInput(wake);
}
