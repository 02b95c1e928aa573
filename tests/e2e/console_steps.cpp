// A test build's hook into the curses console's opening and closing: at the step named by
// QUENDRAX_STEP the game sends itself the signal numbered by QUENDRAX_STEP_SIGNAL, and every step
// reached is written, a line each, to the file named by QUENDRAX_STEP_LOG.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

void consoleStep(const char* step);

void consoleStep(const char* step)
{
    if (const char* log = std::getenv("QUENDRAX_STEP_LOG")) {
        const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const size_t n = std::strlen(step);
            if (write(fd, step, n) != static_cast<ssize_t>(n) || write(fd, "\n", 1) != 1) _exit(3);
            close(fd);
        }
    }
    const char* wanted = std::getenv("QUENDRAX_STEP");
    const char* sig = std::getenv("QUENDRAX_STEP_SIGNAL");
    if (wanted && sig && std::strcmp(wanted, step) == 0) kill(getpid(), std::atoi(sig));
}
