// quendrax-console-probe: the curses console on its own, for the terminal tests: shows every look a
// cell can take, or echoes the codes readKey returns, waiting or not.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "console/console.h"
#include "console/framebuffer.h"
#include "console/glyphs.h"

namespace {

// Row fg, column bg * 2 + bold: a face in every colour; row 10: every glyph of the set, white on black.
void showLooks()
{
    setNoDelay(true);
    for (int frame = 0;; ++frame) {
        frameBuffer = FrameBuffer{};
        for (int fg = 0; fg < 8; ++fg)
            for (int bg = 0; bg < 8; ++bg)
                for (int bold = 0; bold < 2; ++bold)
                    putCell(bg * 2 + bold, fg, 2, static_cast<uint8_t>(fg), static_cast<uint8_t>(bg),
                            static_cast<uint8_t>(bold));
        for (int i = 0; i < glyphSetSize; ++i) putCell(i * 2, 10, glyphSet[i].code, White, Black, 0);
        putCell(ScreenColumns - 1, ScreenRows - 1, 219, Blue, Black, 1);
        flushFrame();
        if (readKey() == 'q') return;
        timespec pause{0, 10000000};
        nanosleep(&pause, nullptr);
    }
}

// Each key read: "key N: CODE" on row 0, in hexadecimal. Ends on 'q'.
void echoKeys(bool noDelay)
{
    setNoDelay(noDelay);
    clearScreen();
    putText(0, 0, "ready");
    refreshScreen();
    for (int count = 1;;) {
        const int key = readKey();
        if (key == -1) {
            timespec pause{0, 10000000};
            nanosleep(&pause, nullptr);
            continue;
        }
        char line[40];
        std::snprintf(line, sizeof line, "key %d: %#x", count++, static_cast<unsigned>(key));
        clearScreen();
        putText(0, 0, line);
        putText(ScreenRows - 1, ScreenColumns - 1, "#");
        refreshScreen();
        if (key == 'q') return;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "looks") && std::strcmp(mode, "keys") && std::strcmp(mode, "keys-nodelay")) {
        std::fprintf(stderr, "usage: quendrax-console-probe looks|keys|keys-nodelay\n");
        return 2;
    }
    if (!openConsole()) return 1;
    if (!std::strcmp(mode, "looks")) showLooks();
    else echoKeys(!std::strcmp(mode, "keys-nodelay"));
    closeConsole();
    return 0;
}
