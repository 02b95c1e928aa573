// The page's entry point. The page plays one game after another without reloading: when a game ends
// the page runs main again on the same module (web/quendrax_page.js, startGame), so each game first puts
// back what a fresh program would have, then plays as the terminal's game does, with the recording
// taken from the page and handed back to it.
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/highscore.h"
#include "app/replay.h"
#include "app/sequence.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/web_replay.h"
#include "battlefield/battlefield.h"
#include "console/console.h"
#include "console/soldier_looks.h"

namespace {

// The page's settings lines (web/quendrax_settings_pre.js keeps them in local storage), written into
// out; returns their length in bytes, which may be more than size. (The script's strings are in double
// quotes: to the C++ compiler a pair of single quotes is an empty character.)
EM_JS(int, quendrax_page_settings, (char* out, int size), {
    var text = Module["quendraxSettings"] ? Module["quendraxSettings"]() : "";
    stringToUTF8(text, out, size);
    return lengthBytesUTF8(text);
});

// The look the page's settings choose, read as the settings file is; a bad line is passed over.
void takePageSettings()
{
    char text[1024];
    const int length = quendrax_page_settings(text, sizeof text);
    Settings settings;
    std::vector<std::string> complaints;
    if (length < static_cast<int>(sizeof text)) readSettings(text, settings, complaints);
    chosenLook = settings.look;
}

}  // namespace

int main(int, char**)
{
    // What the game before this one left: its battlefield (shells and body marks carry over between
    // levels, never between games) and its best score, which the title loads again.
    resetBattlefield();
    highScore = 0;
    takePageSettings();
    if (!openConsole()) return 1;
    takePageReplay();
    runGame();
    if (session.replaying) resetReplay();
    keepPageRecording();
    closeConsole();
    return 0;
}
