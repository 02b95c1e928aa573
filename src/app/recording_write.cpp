// A recorded game as text, written: piece by piece into a sink, with no allocation and no stdio.
#include <cstring>

#include "app/recording.h"
#include "app/recording_notation.h"
#include "console/keycodes.h"

using namespace recording_notation;

namespace {

constexpr size_t LineWidth = 80;  // the longest keys line written, "keys " included

// The notation of one frame's key: returns its length, at most 4. In a run, after the count, a digit key
// is written as an escape, so the count ends where the digits do.
size_t keyToken(uint8_t b, char* p, bool inRun = false)
{
    if (b == NoKeyByte) return *p = '_', 1;
    if (b == EscKey) return *p = '~', 1;
    if (plainKey(b) && !(inRun && digit(static_cast<char>(b)))) return *p = static_cast<char>(b), 1;
    static const char hex[] = "0123456789abcdef";
    p[0] = RunMark;
    p[1] = 'x';
    p[2] = hex[b >> 4];
    p[3] = hex[b & 15];
    return 4;
}

// Text gathered into a buffer on the stack and handed to the sink whenever it fills.
struct Writer {
    RecordingSink sink;
    char buffer[4096];
    size_t used;
    size_t column;  // characters on the current line

    void put(const char* text, size_t length)
    {
        if (used + length > sizeof buffer) flush();
        std::memcpy(buffer + used, text, length);
        used += length;
        column += length;
    }
    void line(const char* text)
    {
        put(text, std::strlen(text));
        put("\n", 1);
        column = 0;
    }
    void flush()
    {
        if (used) sink.emit(sink.context, buffer, used);
        used = 0;
    }
};

// Decimal digits of n into p, which has room for 20; returns how many. No stdio: the writer may run in
// a signal handler.
size_t decimal(uint64_t n, char* p)
{
    char reversed[20];
    size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    for (size_t i = 0; i < count; ++i) p[i] = reversed[count - 1 - i];
    return count;
}

void putNumber(Writer& w, uint64_t n)
{
    char digits[20];
    w.put(digits, decimal(n, digits));
}

// One token for `count` frames of key b: the run form where it is shorter than the keys one by one.
void putKeys(Writer& w, uint8_t b, size_t count)
{
    char one[4], repeated[4];
    const size_t oneLength = keyToken(b, one);
    const size_t repeatedLength = keyToken(b, repeated, true);
    char token[48];
    size_t length = 0;
    char digits[20];
    const size_t digitCount = decimal(count, digits);
    const size_t runLength = 1 + digitCount + repeatedLength;
    if (count > 1 && runLength < count * oneLength) {
        token[length++] = RunMark;
        std::memcpy(token + length, digits, digitCount);
        length += digitCount;
        std::memcpy(token + length, repeated, repeatedLength);
        length += repeatedLength;
        if (w.column + length > LineWidth) w.put("\nkeys ", 6), w.column = 5;
        w.put(token, length);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (w.column + oneLength > LineWidth) w.put("\nkeys ", 6), w.column = 5;
        w.put(one, oneLength);
    }
}

void appendToString(void* context, const char* text, size_t length)
{
    static_cast<std::string*>(context)->append(text, length);
}

}  // namespace

void writeRecording(const Recording& r, size_t frames, RecordingSink sink)
{
    Writer w{sink, {}, 0, 0};
    w.put(FormatName, sizeof FormatName - 1);
    w.put(" ", 1);
    w.line(FormatVersion);
    w.put("seed ", 5);
    putNumber(w, r.seed);
    w.line("");
    for (size_t i = 0; i < frames;) {
        size_t run = 1;
        while (i + run < frames && r.keys[i + run] == r.keys[i]) ++run;
        if (w.column == 0) w.put("keys ", 5);
        putKeys(w, r.keys[i], run);
        i += run;
    }
    if (w.column != 0) w.line("");
    w.put("end frames ", 11);
    putNumber(w, frames);
    if (r.outcome != EndUnknown) {
        w.put(" outcome ", 9);
        const char* name = outcomeName(r.outcome);
        w.put(name, std::strlen(name));
        w.put(" level ", 7);
        putNumber(w, static_cast<uint32_t>(r.level));
        w.put(" score ", 7);
        if (r.score < 0) w.put("-", 1);
        putNumber(w, r.score < 0 ? 0u - static_cast<uint32_t>(r.score) : static_cast<uint32_t>(r.score));
    }
    w.line("");
    w.flush();
}

std::string recordingText(const Recording& r)
{
    std::string text;
    writeRecording(r, r.keys.size(), RecordingSink{appendToString, &text});
    return text;
}

const char* outcomeName(RecordedOutcome outcome)
{
    return outcome == EndLost ? "lost" : outcome == EndCompleted ? "completed" : "";
}
