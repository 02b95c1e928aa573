// The curses console's watch line: the terminal's title, and the row under the game's screen where the
// terminal has more than 25.
#include "console/curses/curses_private.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "console/console.h"
#include "system/posix/terminal_guard.h"

namespace {

// Terminals that take a title by the xterm sequence though their description has no status line.
bool takesXtermTitle()
{
    const char* term = std::getenv("TERM");
    if (!term) return false;
    for (const char* family : {"xterm", "tmux", "screen", "rxvt", "alacritty", "foot", "kitty", "wezterm"})
        if (std::strncmp(term, family, std::strlen(family)) == 0) return true;
    return false;
}

bool titleSet = false;  // showWatchLine: a title of the game's stands in the terminal

constexpr char PushTitle[] = "\033[22;2t";
constexpr char PopTitle[] = "\033[23;2t";

// The title as the terminal takes it: printable ASCII only, so nothing in it can end the sequence.
void sendTitle(const char* text)
{
    char clean[96];
    size_t n = 0;
    for (const char* p = text; *p && n + 1 < sizeof clean; ++p) clean[n++] = *p >= ' ' && *p < 127 ? *p : ' ';
    clean[n] = '\0';
    // xterm keeps a stack of titles: the one found is pushed first and popped at the end, and on every
    // other way out (a signal, a stop) by the terminal guard, which pushes and sets it again on return.
    if (!titleSet) std::fputs(PushTitle, stdout);
    std::fprintf(stdout, "\033]2;%s\007", clean);
    titleSet = true;
    char take[128];
    const int taken = std::snprintf(take, sizeof take, "%s\033]2;%s\007", PushTitle, clean);
    const size_t takeLength =
        taken > 0 && static_cast<size_t>(taken) < sizeof take ? static_cast<size_t>(taken) : 0;
    guardSetTitleSequences(take, takeLength, PopTitle, sizeof PopTitle - 1);
}

}  // namespace

void showWatchLine(const char* text)
{
    using namespace curses_console;
    if (!con.open) return;
    if (LINES > ScreenRows) {
        wattr_set(stdscr, A_NORMAL, 0, nullptr);
        wmove(stdscr, ScreenRows, 0);
        wclrtoeol(stdscr);
        if (text) mvwaddnstr(stdscr, ScreenRows, 0, text, COLS);
        wattrset(stdscr, textColourAttr());
        wrefresh(stdscr);
    }
    if (!takesXtermTitle()) return;
    if (text) sendTitle(text);
    else if (titleSet) {
        std::fputs(PopTitle, stdout);
        titleSet = false;
        guardSetTitleSequences(nullptr, 0, nullptr, 0);
    }
    std::fflush(stdout);
}
