// The text screens (placeholder until the screens land): each waits for one key.
#include "app/screens.h"

#include <cstring>

#include "console/console.h"

int centreColumn(const char* text) { return 40 - static_cast<int>(std::strlen(text) >> 1); }

static void waitKey()
{
    setNoDelay(false);
    clearScreen();
    refreshScreen();
    readKey();
}

void showTitle() { waitKey(); }
void showLevelScreen() { waitKey(); }
void showGameOver() { waitKey(); }
void showWinner() { waitKey(); }
