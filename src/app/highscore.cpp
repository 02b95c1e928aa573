// The high score and its four-byte little-endian file "save.dat" in the working directory.
#include "app/highscore.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

#include "app/session.h"
#include "console/alert.h"

int32_t highScore = 0;
const char scoreFileName[] = "save.dat";

namespace {

const char storeFailedText[] = "fuck";
const char storeFailedCaption[] = "shit feast";

// The system's words for an error, always in plain English: the alert measures its lines in bytes,
// and nothing from the player's settings other than this reaches it.
std::string errorWords(int error)
{
#ifdef _WIN32
    // The Windows C library's words do not follow the player's settings.
    return std::strerror(error);
#else
    static const locale_t plain = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (plain) return strerror_l(error, plain);
    return "error " + std::to_string(error);
#endif
}

}  // namespace

std::string storeFailureLine(const ScoreFileResult& result)
{
    const std::string file = scoreFileName;
    switch (result.fault) {
    case ScoreFileFault::None:
    case ScoreFileFault::Kept: return "";
    case ScoreFileFault::Missing: return file + " is missing";
    case ScoreFileFault::DanglingLink: return file + " is a link to a missing file";
    case ScoreFileFault::Directory: return file + " is a directory";
    case ScoreFileFault::NotRegular: return file + " is not a regular file";
    case ScoreFileFault::TooLong:
        return file + " is not a score file: " + std::to_string(result.length) + " bytes";
    case ScoreFileFault::ReadOnly: return file + " is read-only";
    case ScoreFileFault::Busy: return file + " is in use by another game";
    case ScoreFileFault::HeldOpen: return file + " is in use by another program";
    case ScoreFileFault::OpenFailed: return "could not open " + file + ": " + errorWords(result.error);
    case ScoreFileFault::CreateFailed: return "could not create " + file + ": " + errorWords(result.error);
    case ScoreFileFault::ReadFailed: return "could not read " + file + ": " + errorWords(result.error);
    case ScoreFileFault::WriteFailed:
        // A file of four bytes is too large only under a limit on the size of files.
        if (result.error == EFBIG) return "could not write " + file + ": file size limit reached";
        if (result.error == 0) return "could not write all of " + file;
        return "could not write " + file + ": " + errorWords(result.error);
    }
    return "could not store the high score in " + file;
}

namespace {

// The score in up to four little-endian bytes: a short file replaces only as many low-order bytes of
// `before` as it holds; the rest keep their value.
int32_t scoreFromBytes(const uint8_t* bytes, size_t count, int32_t before)
{
    uint32_t value = static_cast<uint32_t>(before);
    for (size_t i = 0; i < count && i < 4; ++i) {
        value &= ~(0xFFu << (8 * i));
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return static_cast<int32_t>(value);
}

}  // namespace

// Weighed under the store's lock: the new score goes in only when it beats the one the file holds, as
// a load at the title would read it (from 0).
bool beatsStored(const uint8_t* held, size_t heldCount, const uint8_t* bytes, size_t size)
{
    return scoreFromBytes(bytes, size, 0) > scoreFromBytes(held, heldCount, 0);
}

void loadHighScore()
{
    if (session.replaying) return;  // a replay never touches the score file
    uint8_t bytes[4];
    const ScoreFileResult read = readScoreFile(scoreFileName, bytes, sizeof bytes);
    if (read.fault != ScoreFileFault::None) return;
    highScore = scoreFromBytes(bytes, read.count, highScore);
}

void saveHighScore()
{
    const uint32_t value = static_cast<uint32_t>(highScore);
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    const ScoreFileResult stored = writeScoreFile(scoreFileName, bytes, sizeof bytes, beatsStored);
    if (stored.fault != ScoreFileFault::None && stored.fault != ScoreFileFault::Kept)
        showAlert(storeFailedText, storeFailedCaption, storeFailureLine(stored).c_str());
}

void storeBetterScore(int32_t score)
{
    if (session.replaying) return;
    if (score <= highScore) return;
    highScore = score;
    saveHighScore();
}
