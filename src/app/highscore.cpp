// The high score and its four-byte little-endian file "save.dat" in the working directory.
#include "app/highscore.h"

#include "platform/alert.h"
#include "platform/scorefile.h"

int32_t highScore = 0;

namespace {

const char scoreFileName[] = "save.dat";
const char storeFailedText[] = "fuck";
const char storeFailedCaption[] = "shit feast";

}  // namespace

void loadHighScore()
{
    uint8_t bytes[4];
    const int got = readScoreFile(scoreFileName, bytes, sizeof bytes);
    // A short file replaces only as many low-order bytes as it holds; the rest keep their value.
    uint32_t value = static_cast<uint32_t>(highScore);
    for (int i = 0; i < got; ++i) {
        value &= ~(0xFFu << (8 * i));
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    highScore = static_cast<int32_t>(value);
}

void saveHighScore()
{
    const uint32_t value = static_cast<uint32_t>(highScore);
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    if (!writeScoreFile(scoreFileName, bytes, sizeof bytes)) showAlert(storeFailedText, storeFailedCaption);
}
