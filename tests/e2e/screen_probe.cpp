// quendrax-screen-probe: the level screen or the winner screen on the curses console, with the level,
// score and high score given on the command line, for the terminal tests. Each ends on its key, as in
// the game; the winner screen stores a better score in save.dat in the working directory.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/highscore.h"
#include "app/screens.h"
#include "battlefield/battlefield.h"
#include "console/console.h"

namespace {

const char usageText[] = "usage: quendrax-screen-probe level LEVEL SCORE | winner SCORE HIGHSCORE\n";

bool parse(const char* text, int32_t& out)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno || end == text || *end || value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int32_t first = 0, second = 0;
    const bool level = argc == 4 && !std::strcmp(argv[1], "level");
    const bool winner = argc == 4 && !std::strcmp(argv[1], "winner");
    if ((!level && !winner) || !parse(argv[2], first) || !parse(argv[3], second)) {
        std::fputs(usageText, stderr);
        return 2;
    }
    if (!openConsole()) return 1;
    if (level) {
        bf.level = first;
        bf.score = second;
        showLevelScreen();
    } else {
        bf.score = first;
        highScore = second;
        showWinner();
    }
    closeConsole();
    return 0;
}
