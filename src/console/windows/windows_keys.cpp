// The Windows console's keys: the console's input events read and queued as keys, size changes noted,
// and the size notice while the console is too small.
#include "console/console.h"
#include "console/keycodes.h"
#include "console/size_notice.h"
#include "console/windows/windows_keymap.h"
#include "console/windows/windows_private.h"

namespace windows_console {

namespace {

// Presses read at once from the input; more wait for the next look.
constexpr DWORD EventsPerRead = 64;
// A waiting read looks at the window's size this often: a console may change the window without a
// size event (only a change of the buffer's size makes one).
constexpr DWORD SizeLookMs = 200;

// True when the visible size is no longer the one last read.
bool sizeChanged()
{
    const int columns = con.columns, rows = con.rows;
    readWindowSize();
    return columns != con.columns || rows != con.rows;
}

}  // namespace

InputSeen pumpInput(bool wait)
{
    InputSeen seen{sizeChanged()};
    for (;;) {
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(con.input, &waiting)) return seen;
        if (waiting == 0) {
            if (!wait || seen.resized) return seen;
            if (WaitForSingleObject(con.input, SizeLookMs) == WAIT_TIMEOUT) seen.resized = sizeChanged();
            continue;
        }
        INPUT_RECORD events[EventsPerRead];
        DWORD got = 0;
        if (!ReadConsoleInputW(con.input, events, waiting < EventsPerRead ? waiting : EventsPerRead, &got) ||
            got == 0)
            return seen;
        bool keyQueued = false;
        for (DWORD i = 0; i < got; ++i) {
            const INPUT_RECORD& e = events[i];
            if (e.EventType == WINDOW_BUFFER_SIZE_EVENT) seen.resized = true;
            if (e.EventType != KEY_EVENT || !e.Event.KeyEvent.bKeyDown) continue;
            const KEY_EVENT_RECORD& k = e.Event.KeyEvent;
            const int key = windowsKey(ConsoleKeyPress{
                k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState});
            if (key == NoKey) continue;
            // A key held down comes as one event with a count, as a terminal would send it that often.
            for (WORD n = 0; n < (k.wRepeatCount ? k.wRepeatCount : 1); ++n) queueKey(con.keys, key);
            keyQueued = true;
        }
        // Focus, menu and mouse events are no key: a wait for one goes on.
        if (!wait || keyQueued || seen.resized) return seen;
    }
}

void readWindowSize()
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(con.screen, &info)) return;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1,
              rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (columns == con.columns && rows == con.rows) return;
    con.columns = columns;
    con.rows = rows;
    // The buffer as large as the window, so that no scroll bar offers to show more and a window made
    // larger is not held to an old buffer's size.
    if (columns > 0 && rows > 0)
        SetConsoleScreenBufferSize(con.screen, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)});
}

bool tooSmall() { return con.columns < ScreenColumns || con.rows < ScreenRows; }

void showSizeNotice()
{
    drawSizeNotice();
    for (;;) {
        const InputSeen seen = pumpInput(true);
        if (seen.resized) {
            readWindowSize();
            if (!tooSmall()) break;
            drawSizeNotice();
        } else if (takeKey(con.keys) != NoKey) {
            con.noticeDismissed = true;
            break;
        }
    }
    dropKeys(con.keys);
    redrawShown();
}

void noteResize()
{
    readWindowSize();
    if (afterResize(tooSmall(), con.noticeDismissed) == AfterResize::ShowNotice) showSizeNotice();
    else redrawShown();
}

}  // namespace windows_console

using namespace windows_console;

void setNoDelay(bool on) { con.noDelay = on; }

int readKey()
{
    for (;;) {
        const InputSeen seen = pumpInput(false);
        if (seen.resized) noteResize();
        const int key = takeKey(con.keys);
        if (con.noDelay) return key == UnusedKey ? NoKey : key;
        // A text screen ends on any key, those play has no use for included; a resize is no key.
        if (key != NoKey) return key;
        if (pumpInput(true).resized) noteResize();
    }
}
