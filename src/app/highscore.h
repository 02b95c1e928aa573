// The high score and its four-byte file "save.dat" in the working directory.
#pragma once

#include <cstdint>

extern int32_t highScore;  // 0 at start; loadHighScore; set by the caller before saveHighScore

void loadHighScore();
void saveHighScore();
