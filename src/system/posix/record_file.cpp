// The record file on a POSIX system: one descriptor, written at offsets from the start, and the
// ending signals caught ahead of the handlers already in place.
#include "system/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

struct RecordFile {
    int fd = -1;               // openRecordFile
    off_t written = 0;         // beginRecordFile, appendRecordFile: the length of the new text so far
    void (*save)() = nullptr;  // catchEndingSignals
};

RecordFile file;

constexpr int EndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int EndingSignalCount = sizeof EndingSignals / sizeof EndingSignals[0];
struct sigaction handledBefore[EndingSignalCount];

// Saves, then puts back the handler that was there before and sends the signal again: it arrives at that
// handler as soon as this one returns, as if it had never been caught here.
void onEndingSignal(int sig)
{
    const int savedErrno = errno;
    if (file.save) file.save();
    for (int i = 0; i < EndingSignalCount; ++i)
        if (EndingSignals[i] == sig) sigaction(sig, &handledBefore[i], nullptr);
    raise(sig);
    errno = savedErrno;
}

}  // namespace

bool openRecordFile(const char* path, const char* text, size_t length, std::string& why)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // A file that opens may still take nothing (a full disk): found out now, before the game starts.
    file.fd = fd;
    beginRecordFile();
    errno = 0;
    appendRecordFile(text, length);
    if (file.written != static_cast<off_t>(length)) {
        why = errno != 0 ? std::strerror(errno) : "nothing could be written";
        close(fd);
        file.fd = -1;
        return false;
    }
    return true;
}

void beginRecordFile() { file.written = 0; }

void appendRecordFile(const char* text, size_t length)
{
    if (file.fd < 0) return;
    while (length > 0) {
        const ssize_t n = pwrite(file.fd, text, length, file.written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
        file.written += n;
    }
}

void endRecordFile()
{
    // A failed cut leaves a longer file that the next write may still mend; nothing to tell the player.
    if (file.fd >= 0 && ftruncate(file.fd, file.written) != 0) return;
}

void catchEndingSignals(void (*save)())
{
    file.save = save;
    for (int i = 0; i < EndingSignalCount; ++i) {
        struct sigaction act;
        std::memset(&act, 0, sizeof act);
        act.sa_handler = onEndingSignal;
        sigemptyset(&act.sa_mask);
        sigaction(EndingSignals[i], nullptr, &handledBefore[i]);
        // A signal that the game was started to ignore stays ignored.
        if (handledBefore[i].sa_handler == SIG_IGN && !(handledBefore[i].sa_flags & SA_SIGINFO)) continue;
        sigaction(EndingSignals[i], &act, nullptr);
    }
}
