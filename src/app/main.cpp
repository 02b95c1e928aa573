// The entry point: open the console, play one game, close the console.
#include "app/sequence.h"
#include "console/console.h"

int main()
{
    if (!openConsole()) return 1;
    runGame();
    closeConsole();
    return 0;
}
