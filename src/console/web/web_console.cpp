// The console in a web page: the screen as a grid of packed cells drawn on a canvas by the page, the
// keys the page hands over queued for readKey, the hold while the game is paused or the page hidden,
// and the alert box. The page plays one game after another without reloading: each opening starts
// from the console state a fresh program would have (the game's own is put back by src/app/web_main.cpp).
#include <emscripten.h>

#include <cstring>

#include "console/alert.h"
#include "console/console.h"
#include "console/framebuffer.h"
#include "console/glyphs.h"
#include "console/key_queue.h"
#include "console/keycodes.h"
#include "console/text_grid.h"
#include "console/web/web_keymap.h"
#include "console/web/web_page.h"

namespace {

constexpr int Columns = ScreenColumns;
constexpr int Rows = ScreenRows;

// The console's state; each member says who writes it.
struct WebConsole {
    bool noDelay;   // setNoDelay
    TextGrid text;  // setColour, putText, clearScreen
    // clearScreen, putText, flushFrame: what the page shows next, row by row
    uint32_t screen[Rows * Columns];
    KeyQueue keys;  // quendrax_console_key queues, readKey takes
};

WebConsole con{};

// A cell as the page reads it: the Unicode picture in the low 21 bits, then fg (3 bits), bg (3 bits)
// and bold (1 bit).
uint32_t webCell(char32_t picture, int fg, int bg, bool bold)
{
    return static_cast<uint32_t>(picture) | static_cast<uint32_t>(fg & 7) << 21 |
           static_cast<uint32_t>(bg & 7) << 24 | (bold ? 1u << 27 : 0u);
}

}  // namespace

// Called by the page for every key press (modifiers as WebModifier bits): queues what the game makes of
// it. Returns bit 1 when a key was queued, bit 2 when the page is to keep the browser from acting on it.
extern "C" EMSCRIPTEN_KEEPALIVE int quendrax_console_key(const char* code, const char* key, int modifiers)
{
    const int gameCode = webKeyCode(code, key, modifiers);
    if (gameCode == NoKey) return 0;
    queueKey(con.keys, gameCode);
    return 1 | (webKeyKeptFromPage(gameCode) ? 2 : 0);
}

bool openConsole()
{
    // What the game before this one left: its keys and its console state.
    dropKeys(con.keys);
    con.noDelay = false;
    setColour(White, Black, false);
    quendrax_page_open();
    clearScreen();
    return true;
}

void closeConsole() { quendrax_page_close(); }

void clearScreen()
{
    clearText(con.text);
    std::memset(con.screen, 0, sizeof con.screen);
}

void setNoDelay(bool on)
{
    con.noDelay = on;
    quendrax_page_play(on ? 1 : 0);
}

void setColour(int fg, int bg, bool bold) { setTextColour(con.text, fg, bg, bold); }

// The text goes over what the page is to show (a frame included), as on a terminal.
void putText(int row, int column, const char* text)
{
    const TextSpan span = writeText(con.text, row, column, text);
    for (int c = span.column; c < span.column + span.length; ++c) {
        const TextCell& t = con.text.cells[span.row][c];
        con.screen[span.row * Columns + c] =
            webCell(static_cast<unsigned char>(t.ch), t.fg, t.bg, t.bold != 0);
    }
}

void refreshScreen() { quendrax_page_show(con.screen); }

int readKey()
{
    for (;;) {
        const int key = takeKey(con.keys);
        // As in the terminal: play has no use for a key without a meaning, a text screen ends on it.
        if (con.noDelay) return key == UnusedKey ? NoKey : key;
        if (key != NoKey) return key;
        quendrax_page_wait_key();
    }
}

void flushFrame()
{
    for (int x = 0; x < Columns; ++x)
        for (int y = 0; y < Rows; ++y) {
            const ScreenCell& c = frameCell(x, y);
            con.screen[y * Columns + x] = webCell(glyphPicture(c.glyph), c.fg, c.bg, c.bold != 0);
        }
    quendrax_page_show(con.screen);
    // A pause, or a hidden page, holds the game still on this frame, before its key is read: the
    // frame goes on from here once the player is back, and its wait is over by then.
    if (quendrax_page_held()) quendrax_page_hold();
}

void showWatchLine(const char* text) { quendrax_page_watch_line(text); }
// The page's nap: Asyncify unwinds the game's stack meanwhile and winds it again on waking.
void waitUntil(uint32_t target) { quendrax_page_nap_until(target); }

void showAlert(const char* text, const char* caption, const char* detail)
{
    dropKeys(con.keys);  // a key still held from play must not dismiss the alert unseen
    refreshScreen();     // the alert stands over the screen as it is now, as in the terminal
    quendrax_page_alert(text, caption, detail ? detail : "");
}
