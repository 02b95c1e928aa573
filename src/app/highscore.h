// The high score and its four-byte file "save.dat" in the working directory.
#pragma once

#include <cstdint>
#include <string>

#include "system/scorefile.h"

extern int32_t highScore;           // 0 at start; loadHighScore; set by the caller before saveHighScore
extern const char scoreFileName[];  // "save.dat": never a recording's file

// Takes the high score from the file when it can be read (a read-only file included); silent when not.
void loadHighScore();
// Writes highScore to the file whole when it beats the score the file holds as the store finds it
// (another game may have stored a better one since the title); a file holding as good a score is left
// alone without a word. Otherwise leaves the file as it was and raises the alert saying why.
void saveHighScore();
// When `score` beats the high score: makes it the high score and saves it as saveHighScore does.
// Otherwise changes nothing and touches no file.
void storeBetterScore(int32_t score);
// The store's test under its lock: whether the new score's bytes beat the score the file holds (a
// short file read as a load reads it, from 0).
bool beatsStored(const uint8_t* held, size_t heldCount, const uint8_t* bytes, size_t size);
// The alert's line for a store that ended as `result` says, in the player's words.
std::string storeFailureLine(const ScoreFileResult& result);
