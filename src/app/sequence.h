// The game as a whole: start-up, the five levels in order with their scores, and the end.
#pragma once

// Plays one whole game on an open console, from the title to the last screen.
void runGame();
