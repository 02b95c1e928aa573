// The Windows console's watch line: the window's title, and the row under the game's screen where the
// console shows more than 25.
#include <cstring>

#include "console/console.h"
#include "console/windows/windows_private.h"

namespace {

bool titleSet = false;          // showWatchLine: a title of the game's stands in the window
wchar_t titleBefore[512] = {};  // showWatchLine: the player's title, put back with nullptr

}  // namespace

void windows_console::givePlayerTitleBack()
{
    if (titleSet) SetConsoleTitleW(titleBefore);
}

void showWatchLine(const char* text)
{
    using namespace windows_console;
    if (!con.open) return;
    if (con.rows > ScreenRows) {
        // The row is written plainly, in the console's white on black, padded to the visible width.
        const int width = con.columns < 256 ? con.columns : 256;
        char row[256];
        std::memset(row, ' ', sizeof row);
        if (text) {
            const size_t n = std::strlen(text);
            std::memcpy(row, text, n < static_cast<size_t>(width) ? n : static_cast<size_t>(width));
        }
        DWORD written = 0;
        const COORD at{0, static_cast<SHORT>(ScreenRows)};
        FillConsoleOutputAttribute(con.screen, cellAttributes(White, Black, false), static_cast<DWORD>(width),
                                   at, &written);
        WriteConsoleOutputCharacterA(con.screen, row, static_cast<DWORD>(width), at, &written);
    }
    if (text) {
        if (!titleSet) GetConsoleTitleW(titleBefore, sizeof titleBefore / sizeof titleBefore[0]);
        // Printable ASCII only: the title is the game's words, never control characters.
        wchar_t title[96];
        size_t n = 0;
        for (const char* p = text; *p && n + 1 < sizeof title / sizeof title[0]; ++p)
            title[n++] = *p >= ' ' && *p < 127 ? static_cast<wchar_t>(*p) : L' ';
        title[n] = L'\0';
        SetConsoleTitleW(title);
        titleSet = true;
    } else if (titleSet) {
        SetConsoleTitleW(titleBefore);
        titleSet = false;
    }
}
