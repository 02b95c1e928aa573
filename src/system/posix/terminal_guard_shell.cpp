// The shell's state as the game found it: the terminal's modes, its suspend key and the signals the
// guard ends the game on; the game's own modes, and the bytes that give the terminal back and take it
// again.
#include <fcntl.h>

#include <cstring>

#include "system/posix/terminal_guard.h"
#include "system/posix/terminal_guard_private.h"

namespace terminal_guard {

Guard guard;

bool wasIgnored(int sig)
{
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) != 0) return false;
    return !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
}

}  // namespace terminal_guard

using namespace terminal_guard;

namespace {

bool isPaddingStart(const char* s) { return s[0] == '$' && s[1] == '<' && std::strchr(s + 2, '>'); }

}  // namespace

void guardNoteShellState()
{
    guard.haveShellModes = tcgetattr(STDIN_FILENO, &guard.shellModes) == 0;
    guard.suspendIgnoredAtStart = wasIgnored(SIGTSTP);
    guard.suspendKey = -1;
#if defined(_POSIX_VDISABLE)
    if (guard.haveShellModes && !guard.suspendIgnoredAtStart && (guard.shellModes.c_lflag & ISIG) &&
        guard.shellModes.c_cc[VSUSP] != _POSIX_VDISABLE)
        guard.suspendKey = guard.shellModes.c_cc[VSUSP];
#endif
    guard.endSignalCount = 0;
    auto note = [](int sig) {
        if (guard.endSignalCount < MaxEndSignals && !wasIgnored(sig))
            guard.endSignals[guard.endSignalCount++] = sig;
    };
    for (int sig : fixedEndSignals) note(sig);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) note(sig);
#endif
    // A descriptor of its own, so that never blocking changes nothing for curses or the shell.
    if (!guard.haveOut) {
        const char* name = ttyname(STDOUT_FILENO);
        guard.out = name ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
        guard.haveOut = guard.out >= 0;
    }
}

void guardNoteGameModes() { guard.haveGameModes = tcgetattr(STDIN_FILENO, &guard.gameModes) == 0; }

int guardSuspendKey() { return guard.suspendKey; }

size_t appendCapability(char* buf, size_t length, size_t size, const char* capability)
{
    if (!capability || capability == reinterpret_cast<const char*>(-1)) return length;
    char piece[256];
    size_t n = 0;
    for (const char* s = capability; *s;) {
        if (isPaddingStart(s)) {
            s = std::strchr(s, '>') + 1;
            continue;
        }
        if (n + 1 >= sizeof piece) return length;
        piece[n++] = *s++;
    }
    if (length + n > size) return length;
    std::memcpy(buf + length, piece, n);
    return length + n;
}

void guardSetSequences(const char* leave, size_t leaveLength, const char* resume, size_t resumeLength)
{
    guard.leaveLength = leaveLength < sizeof guard.leave ? leaveLength : sizeof guard.leave;
    std::memcpy(guard.leave, leave, guard.leaveLength);
    guard.resumeLength = resumeLength < sizeof guard.resume ? resumeLength : sizeof guard.resume;
    std::memcpy(guard.resume, resume, guard.resumeLength);
}
