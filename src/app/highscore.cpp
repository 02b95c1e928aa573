// The high score (placeholder until the score file lands).
#include "app/highscore.h"

int32_t highScore = 0;

void loadHighScore() {}
void saveHighScore() {}
