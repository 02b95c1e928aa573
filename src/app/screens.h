// The text screens between levels: title, level, game over and winner.
#pragma once

int centreColumn(const char* text);
void showTitle();
void showLevelScreen();
void showGameOver();  // stores a better score as it is drawn, before its key
void showWinner();
