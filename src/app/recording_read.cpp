// A recorded game as text, read strictly: the first fault found, with its line and what is wrong.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/recording.h"
#include "app/recording_notation.h"
#include "battlefield/levels.h"
#include "console/keycodes.h"
#include "console/message_text.h"
#include "system/read_file.h"

using namespace recording_notation;

namespace {

// Turns a recording's text into a Recording, or into the first fault and its line.
// readRecordingFile loads a bounded amount of the file and hands it to readRecording, which takes
// lines from a Reader in a fixed order: format line, seed line, keys lines, one end line. Keys
// lines pile up in out.keys, and the end line is checked against that total, so it has to come
// last. The line readers report through Reader::fail, and its false is passed straight up to the
// caller.
constexpr uint64_t decimalDigits(uint64_t n) { return n < 10 ? 1 : 1 + decimalDigits(n / 10); }

// The longest text a recording of at most MostRecordedFrames frames can have: every frame a \xHH alone
// on a keys line ended by \r\n, after the longest seed line and before the longest end line. A reader
// need read no further to judge a file.
constexpr uint64_t LongestRecordingText =
    (sizeof FormatName - 1) + 1 + (sizeof FormatVersion - 1) + 2 + (sizeof "seed 4294967295\r\n" - 1) +
    MostRecordedFrames * (sizeof "keys \\xff\r\n" - 1) + (sizeof "end frames " - 1) +
    decimalDigits(MostRecordedFrames) + (sizeof " outcome completed level " - 1) +
    decimalDigits(LastLevel + 1) + (sizeof " score -2147483648\r\n" - 1);

// Reading: a line at a time, each split off the text with its number.
struct Reader {
    // Borrowed, not owned: the lines that next hands out are views into this text, so it must
    // outlive them.
    const char* text;
    size_t length;
    size_t at = 0;
    int lineNumber = 0;
    RecordingError* error;

    // Returns false so that a caller can report and give up in one statement. The fault gets the
    // number of the line last taken; where a line is missing altogether, the caller sets
    // lineNumber first.
    bool fail(const std::string& what)
    {
        error->line = lineNumber;
        error->what = what;
        return false;
    }
    // The next line without its end ("\n", or "\r\n"), in place in the text; false at the end of the
    // text. A last line without its end is a file cut short.
    bool next(std::string_view& line, bool& whole)
    {
        if (at >= length) return false;
        ++lineNumber;
        const char* start = text + at;
        // Bounded by the length left, since the text may hold zero bytes and need not end in one.
        const void* nl = std::memchr(start, '\n', length - at);
        const size_t n = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : length - at;
        line = std::string_view(start, n);
        whole = nl != nullptr;
        at += n + (nl ? 1 : 0);
        if (whole && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }
};

// A whole decimal number, no sign, no leading zero, up to `most`.
bool readCount(std::string_view s, uint64_t most, uint64_t& out)
{
    // Twenty digits are enough for the largest 64-bit number, 18446744073709551615.
    if (s.empty() || s.size() > 20 || (s.size() > 1 && s[0] == '0')) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        // Tested before multiplying, so that v cannot wrap. With most 4294967295 and v 429496729,
        // a next digit 5 gives 4294967290 / 10 = 429496729 and passes; a 6 gives 429496728 and is
        // refused.
        if (v > (most - static_cast<uint64_t>(c - '0')) / 10) return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    out = v;
    return true;
}

bool readSigned(std::string_view s, int32_t& out)
{
    const bool negative = !s.empty() && s[0] == '-';
    uint64_t v = 0;
    // The negative side reaches one further, to -2147483648. A lone '-' leaves an empty string,
    // which readCount refuses.
    if (!readCount(negative ? s.substr(1) : s, negative ? 2147483648ull : 2147483647ull, v)) return false;
    // "-0" is refused, so zero has one spelling.
    if (negative && v == 0) return false;
    // Negated in 64 bits, because 2147483648 does not fit an int32_t before its sign is turned.
    out = negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
    return true;
}

// Lower case only: "\xFF" is no key, "\xff" is. Anything else gives -1.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One frame's key at s[i]: the byte, and i moved past it; false when no key of the notation is there.
bool readOneKey(std::string_view s, size_t& i, uint8_t& b)
{
    const char c = s[i];
    if (c == '_') return b = NoKeyByte, ++i, true;
    if (c == '~') return b = EscKey, ++i, true;
    if (c == RunMark) {
        // All four characters of the escape must be there before s[i + 2] and s[i + 3] are read.
        // "\x41" gives 4 * 16 + 1 = 65 and moves i by 4.
        if (i + 3 >= s.size() || s[i + 1] != 'x') return false;
        const int hi = hexDigit(s[i + 2]), lo = hexDigit(s[i + 3]);
        if (hi < 0 || lo < 0) return false;
        b = static_cast<uint8_t>(hi * 16 + lo);
        i += 4;
        return true;
    }
    if (!plainKey(static_cast<uint8_t>(c))) return false;
    b = static_cast<uint8_t>(c);
    ++i;
    return true;
}

// Up to `most` bytes of the faulty text for a message, with control and non-ASCII bytes spelled as
// \xHH so that they never reach the terminal raw. `from` must not lie past the end of s, or substr
// throws.
std::string shown(std::string_view s, size_t from, size_t most = 8)
{
    const std::string_view piece = s.substr(from, most);
    std::string out;
    for (char c : piece) {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Adds one line's keys to those already in out.keys, so mostFrames bounds the whole recording and
// not the single line.
bool readKeysLine(Reader& rd, std::string_view s, Recording& out, uint64_t mostFrames)
{
    if (s.size() == 0) return rd.fail("a keys line with no keys");
    const auto tooMany = [&] { return rd.fail("more than " + std::to_string(mostFrames) + " frames"); };
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        uint64_t count = 1;
        uint8_t b = 0;
        // A run: "\5a" is five frames of 'a'. The digits are taken greedily, so a repeated digit
        // key has to be escaped: "\3\x35" is three frames of '5', while "\35" is a count with no
        // key after it.
        if (s[i] == RunMark && i + 1 < s.size() && digit(s[i + 1])) {
            size_t j = i + 1;
            while (j < s.size() && digit(s[j])) ++j;
            const std::string_view digits = s.substr(i + 1, j - i - 1);
            // A count of any size is read as one, so that a run past the limit is said to be so.
            const bool wellFormed = digits[0] != '0' && !(digits.size() == 1 && digits[0] == '1');
            i = j;
            // The length test comes first because the later ones read s[i]; readOneKey comes last
            // because it moves i past the key.
            if (!wellFormed || i >= s.size() || (s[i] == RunMark && i + 1 < s.size() && digit(s[i + 1])) ||
                !readOneKey(s, i, b))
                return rd.fail("key '" + shown(s, start) +
                               "' outside the notation (a run is \\NK: N from 2, K one key, not a run)");
            // The digits are known to be well formed by now, so a failure here can only mean a
            // count that is too large.
            if (!readCount(digits, mostFrames, count)) return tooMany();
        } else if (!readOneKey(s, i, b)) {
            return rd.fail("key '" + shown(s, start) + "' outside the notation");
        }
        // Subtracting cannot wrap, as out.keys never grows past mostFrames. With a limit of 10 and
        // 8 frames held, a run of 3 is refused before any memory is taken for it.
        if (count > mostFrames - out.keys.size()) return tooMany();
        out.keys.insert(out.keys.end(), static_cast<size_t>(count), b);
    }
    return true;
}

// "end frames N", then optionally " outcome lost|completed level L score S".
bool readEndLine(Reader& rd, std::string_view s, Recording& out)
{
    std::vector<std::string> words;
    size_t i = 0;
    // Runs once more when i equals the length, so a trailing space yields an empty last word.
    // Doubled spaces yield empty words too, and the word count or a word's test then refuses the
    // line.
    while (i <= s.size()) {
        const size_t sp = s.find(' ', i);
        const size_t end = sp == std::string_view::npos ? s.size() : sp;
        words.emplace_back(s.substr(i, end - i));
        i = end + 1;
    }
    const char* form =
        "malformed end line: 'end frames N' or 'end frames N outcome lost|completed level L score S'";
    if (words.size() != 3 && words.size() != 9) return rd.fail(form);
    // Read with the full 64-bit range, so that a huge count is reported as a mismatch with the
    // keys and not as a malformed line.
    uint64_t frames = 0;
    if (words[0] != "end" || words[1] != "frames" || !readCount(words[2], ~0ull, frames))
        return rd.fail(form);
    if (words.size() == 9) {
        uint64_t level = 0;
        // A game is lost on one of the levels, and a completed one has gone one past the last.
        constexpr uint64_t CompletedLevel = LastLevel + 1;
        if (words[3] != "outcome" || words[5] != "level" || words[7] != "score" ||
            !readCount(words[6], CompletedLevel, level) || !readSigned(words[8], out.score))
            return rd.fail(form);
        // readCount lets level 0 through, so the lower bound is tested here. Were LastLevel 10,
        // "lost" would take 1 to 10 and "completed" only 11.
        if (words[4] == "lost" && level >= 1 && level <= LastLevel) out.outcome = EndLost;
        else if (words[4] == "completed" && level == CompletedLevel) out.outcome = EndCompleted;
        else
            return rd.fail("outcome '" + words[4] + "' at level " + words[6] + " cannot be (lost: 1 to " +
                           std::to_string(LastLevel) + ", completed: " + std::to_string(CompletedLevel) +
                           ")");
        out.level = static_cast<int32_t>(level);
    }
    // Finds whole keys lines that have gone missing, which the test for a line's end cannot
    // notice.
    if (frames > out.keys.size())
        return rd.fail("cut short: keys of " + std::to_string(out.keys.size()) +
                       " frames, the end line says " + words[2]);
    if (frames < out.keys.size())
        return rd.fail("more frames than it says: keys of " + std::to_string(out.keys.size()) +
                       " frames, the end line says " + words[2]);
    return true;
}

}  // namespace

bool readRecording(const char* text, size_t length, Recording& out, RecordingError& error,
                   uint64_t mostFrames)
{
    // Cleared first, since keys are appended and counted: leftovers from an earlier reading would
    // count towards the limit and the end line's total.
    out = Recording{};
    Reader rd{text, length, 0, 0, &error};
    std::string_view line;
    bool whole = false;
    if (!rd.next(line, whole))
        return rd.lineNumber = 1, rd.fail("not a quendrax recording (the file is empty)");
    const std::string prefix = std::string(FormatName) + " ";
    // The name is judged before the version and before the line's end, so a foreign file is called
    // foreign, not cut short.
    if (line.compare(0, prefix.size(), prefix) != 0)
        return rd.fail("not a quendrax recording (its first line is not '" + prefix + FormatVersion + "')");
    const std::string_view version = line.substr(prefix.size());
    if (version != FormatVersion)
        return rd.fail("recording of format version '" + shown(version, 0) + "'; this game reads version " +
                       FormatVersion);
    if (!whole) return rd.fail("cut short: the line has no end");
    if (!rd.next(line, whole)) return rd.lineNumber = 2, rd.fail("cut short: no seed line");
    if (!whole) return rd.fail("cut short: the line has no end");
    if (line.compare(0, 5, "seed ") != 0) return rd.fail("malformed line: expected 'seed N'");
    uint64_t seed = 0;
    if (!readCount(line.substr(5), 4294967295ull, seed)) {
        uint64_t big = 0;
        // A second reading with the 64-bit limit tells too large from malformed: 5000000000 is out
        // of range, "12x" is malformed. More than 20 characters after "seed " is longer than
        // readCount takes and counts as out of range.
        if (readCount(line.substr(5), ~0ull, big) || line.size() > 25)
            return rd.fail("seed " + shown(line.substr(5), 0, 24) + " out of range (0 to 4294967295)");
        return rd.fail("malformed seed '" + shown(line.substr(5), 0, 24) + "'");
    }
    out.seed = static_cast<uint32_t>(seed);
    for (;;) {
        // The missing line would have been the one after the last line read, hence the step.
        if (!rd.next(line, whole)) return ++rd.lineNumber, rd.fail("cut short: no end line");
        if (!whole) return rd.fail("cut short: the line has no end");
        if (line.compare(0, 5, "keys ") == 0) {
            if (!readKeysLine(rd, line.substr(5), out, mostFrames)) return false;
        } else if (line.compare(0, 4, "end ") == 0) {
            if (!readEndLine(rd, line, out)) return false;
            // Even one blank line counts as text here; next has already moved the line number on
            // to it.
            if (rd.next(line, whole)) return rd.fail("text after the end line");
            return true;
        } else {
            return rd.fail("malformed line '" + shown(line, 0) + "': expected 'keys ...' or 'end ...'");
        }
    }
}

bool beginsAsRecording(const char* text, size_t length)
{
    const std::string first = std::string(FormatName) + " " + FormatVersion;
    const std::string_view start(text, length);
    if (start.compare(0, first.size(), first) != 0) return false;
    const std::string_view rest = start.substr(first.size());
    // The version must end here, so that "1" does not match "12". A bare "\r" or nothing at all
    // passes, because the given bytes may stop in the middle of the line's end.
    return rest.empty() || rest[0] == '\n' || rest.compare(0, 2, "\r\n") == 0 || rest == "\r";
}

bool readRecordingFile(const char* path, Recording& out, std::string& message)
{
    const std::string shownPath = messageText(path);
    std::FILE* f = openFileToRead(path);
    if (!f) {
        message = shownPath + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    // Read up to one byte past the longest text a recording can have: whatever is shorter is read
    // whole and judged line by line.
    std::string text;
    char buffer[65536];
    size_t n = 0;
    // The size is tested before each read, so the text passes the limit by at most one buffer,
    // however large the file is.
    while (text.size() <= LongestRecordingText && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    // fread gives 0 both at the end and on an error; ferror tells them apart. errno is kept before
    // fclose, which may change it.
    const bool failed = std::ferror(f) != 0;
    const int readErrno = errno;
    std::fclose(f);
    if (failed) {
        message = shownPath + ": cannot be read: " + std::strerror(readErrno);
        return false;
    }
    if (text.size() > LongestRecordingText) {
        message = shownPath + ": too large for a recording: over " + std::to_string(LongestRecordingText) +
                  " bytes, the longest text of " + std::to_string(MostRecordedFrames) + " frames";
        return false;
    }
    RecordingError error;
    if (readRecording(text.data(), text.size(), out, error)) return true;
    message = shownPath + ":" + std::to_string(error.line) + ": " + error.what;
    return false;
}

std::string endMismatch(const Recording& r, const char* outcome, int32_t level, int32_t score,
                        uint64_t frames)
{
    std::string differences;
    // A recording of unknown outcome states no level or score either, so nothing is compared, not
    // even the frames.
    if (r.outcome == EndUnknown) return differences;
    auto compare = [&](const char* item, const std::string& recorded, const std::string& replayed) {
        if (recorded == replayed) return;
        if (!differences.empty()) differences += ", ";
        differences += std::string(item) + " " + recorded + " recorded, " + replayed + " replayed";
    };
    compare("outcome", outcomeName(r.outcome), outcome);
    compare("level", std::to_string(r.level), std::to_string(level));
    compare("score", std::to_string(r.score), std::to_string(score));
    // The number of keys stands for the recorded frame count: readEndLine accepts a recording only
    // when the two are equal.
    compare("frames", std::to_string(r.keys.size()), std::to_string(frames));
    return differences;
}
