// The console in a Windows console window: the game's own screen buffer written cell by cell, keys from
// the console's input events, the size notice, the frame's wait on a waitable timer, and the player's
// screen buffer and input modes given back on every way out.
#include "console/windows/windows_private.h"

#include <timeapi.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/framebuffer.h"
#include "console/glyphs.h"
#include "console/keycodes.h"
#include "console/size_notice.h"
#include "console/windows/windows_keymap.h"
#include "system/clock.h"

namespace windows_console {

WindowsConsole con;

namespace {

// The exit status of a game ended by Ctrl-C, Ctrl-Break or its window closed: the one Windows gives a
// console program that Ctrl-C ends.
constexpr UINT EndedByControlStatus = 0xC000013A;
// A waitable timer of high resolution (Windows 10 from version 1803); older systems, and Wine, make
// do with a plain one and the system timer at 1 ms.
constexpr DWORD HighResolutionTimer = 0x00000002;
// Presses read at once from the input; more wait for the next look.
constexpr DWORD EventsPerRead = 64;
// How late a waitable timer wakes, about, in 100 ns.
constexpr int64_t TimerLateness = 3000;
// A waiting read looks at the window's size this often: a console may change the window without a
// size event (only a change of the buffer's size makes one).
constexpr DWORD SizeLookMs = 200;

// Set once the player's console has been given back: from the game's thread, the control handler's
// thread or a crash, whichever comes first.
volatile LONG givenBack = 1;

void say(const char* line) { std::fprintf(stderr, "quendrax: %s\n", line); }

// The player's screen buffer and input modes back, once; safe from any thread.
void givePlayerConsoleBack()
{
    if (InterlockedExchange(&givenBack, 1) != 0) return;
    SetConsoleActiveScreenBuffer(con.playerScreen);
    // With the extended flags, so that quick edit and insert mode come back as they were too.
    SetConsoleMode(con.input, con.inputModeBefore | ENABLE_EXTENDED_FLAGS);
    // The cursor as it was, where it was: a console that drew the game's hidden cursor shows it again.
    SetConsoleCursorInfo(con.playerScreen, &con.cursorBefore);
    SetConsoleCursorPosition(con.playerScreen, con.cursorAtBefore);
}

// Ctrl-C, Ctrl-Break, the window closed, a log-off or a shut-down: the player's console back, then the end.
BOOL WINAPI onControl(DWORD)
{
    givePlayerConsoleBack();
    ExitProcess(EndedByControlStatus);
}

// A crash: the player's console back, then the crash goes on as it would have.
LONG WINAPI onCrash(EXCEPTION_POINTERS*)
{
    givePlayerConsoleBack();
    return EXCEPTION_CONTINUE_SEARCH;
}

void onAbort(int)
{
    givePlayerConsoleBack();
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

void queueKey(int key)
{
    if (con.keyCount == KeyQueueSize) return;  // a flood: what the queue cannot hold is dropped
    con.keys[(con.firstKey + con.keyCount) % KeyQueueSize] = key;
    ++con.keyCount;
}

void dropKeys() { con.firstKey = con.keyCount = 0; }

void fillBlank(CellGrid& grid)
{
    for (auto& row : grid.cells)
        for (CHAR_INFO& c : row) {
            c.Char.UnicodeChar = L' ';
            c.Attributes = cellAttributes(White, Black, false);
        }
}

void drawSizeNotice()
{
    const SizeNotice notice = sizeNotice(con.columns, con.rows);
    const int columns = con.columns < ScreenColumns ? con.columns : ScreenColumns;
    const int rows = con.rows < ScreenRows ? con.rows : ScreenRows;
    CellGrid grid;
    fillBlank(grid);
    const int top = rows > SizeNoticeLines ? (rows - SizeNoticeLines) / 2 : 0;
    for (int i = 0; i < SizeNoticeLines && top + i < ScreenRows; ++i) {
        const int length = static_cast<int>(std::strlen(notice.lines[i]));
        const int left = columns > length ? (columns - length) / 2 : 0;
        for (int k = 0; k < length && left + k < ScreenColumns; ++k) {
            CHAR_INFO& c = grid.cells[top + i][left + k];
            c.Char.UnicodeChar = static_cast<WCHAR>(notice.lines[i][k]);
            c.Attributes = cellAttributes(White, Black, i == 0);
        }
    }
    forgetShown();
    showCells(grid);
}

// While the console is too small: the notice, until it is large enough again or a key says to play on
// anyway (that key is taken); then what the game showed, whole.
void showSizeNotice()
{
    drawSizeNotice();
    for (;;) {
        const InputSeen seen = pumpInput(true);
        if (seen.resized) {
            readWindowSize();
            if (!tooSmall()) break;
            drawSizeNotice();
        } else if (takeKey() != NoKey) {
            con.noticeDismissed = true;
            break;
        }
    }
    dropKeys();
    redrawShown();
}

// After a size change: the notice if the console became too small (and the player has not played on
// past it), else what the game showed, whole.
void noteResize()
{
    readWindowSize();
    if (afterResize(tooSmall(), con.noticeDismissed) == AfterResize::ShowNotice) showSizeNotice();
    else redrawShown();
}

// The text screen, or with over only what putText wrote over the frame already in grid.
void textGrid(CellGrid& grid, bool over)
{
    for (int row = 0; row < ScreenRows; ++row)
        for (int col = 0; col < ScreenColumns; ++col) {
            const TextCell& t = con.text[row][col];
            if (over && !t.ch) continue;
            CHAR_INFO& c = grid.cells[row][col];
            c.Char.UnicodeChar = t.ch ? static_cast<WCHAR>(static_cast<unsigned char>(t.ch)) : L' ';
            c.Attributes =
                t.ch ? cellAttributes(t.fg, t.bg, t.bold != 0) : cellAttributes(White, Black, false);
        }
}

void frameGrid(CellGrid& grid)
{
    for (int x = 0; x < ScreenColumns; ++x)
        for (int y = 0; y < ScreenRows; ++y) {
            const ScreenCell& s = frameCell(x, y);
            CHAR_INFO& c = grid.cells[y][x];
            c.Char.UnicodeChar = static_cast<WCHAR>(glyphPicture(s.glyph));
            c.Attributes = cellAttributes(s.fg, s.bg, s.bold != 0);
        }
}

bool sameCell(const CHAR_INFO& a, const CHAR_INFO& b)
{
    return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

}  // namespace

WORD cellAttributes(int fg, int bg, bool bold)
{
    // The game's colour numbers are the console's: blue 1, green 2, red 4 and their sums.
    return static_cast<WORD>((fg & 7) | (bold ? FOREGROUND_INTENSITY : 0) | ((bg & 7) << 4));
}

void showCells(const CellGrid& grid)
{
    for (int row = 0; row < ScreenRows; ++row) {
        int first = 0, last = ScreenColumns - 1;
        if (con.shownKnown) {
            while (first < ScreenColumns && sameCell(grid.cells[row][first], con.shown.cells[row][first]))
                ++first;
            if (first == ScreenColumns) continue;
            while (sameCell(grid.cells[row][last], con.shown.cells[row][last])) --last;
        }
        SMALL_RECT region{static_cast<SHORT>(first), static_cast<SHORT>(row), static_cast<SHORT>(last),
                          static_cast<SHORT>(row)};
        WriteConsoleOutputW(con.screen, &grid.cells[0][0], COORD{ScreenColumns, ScreenRows},
                            COORD{static_cast<SHORT>(first), static_cast<SHORT>(row)}, &region);
        std::memcpy(&con.shown.cells[row][first], &grid.cells[row][first],
                    sizeof(CHAR_INFO) * static_cast<size_t>(last - first + 1));
    }
    con.shownKnown = true;
}

void screenGrid(CellGrid& grid)
{
    if (con.showingText) {
        textGrid(grid, false);
        return;
    }
    frameGrid(grid);
    if (con.textOverFrame) textGrid(grid, true);
}

void redrawShown()
{
    CellGrid grid;
    screenGrid(grid);
    forgetShown();
    showCells(grid);
}

namespace {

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
            const int key =
                windowsKey(ConsoleKeyPress{k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar),
                                           k.dwControlKeyState, k.wVirtualScanCode});
            if (key == NoKey) continue;
            // A key held down comes as one event with a count, as a terminal would send it that often.
            for (WORD n = 0; n < (k.wRepeatCount ? k.wRepeatCount : 1); ++n) queueKey(key);
            keyQueued = true;
        }
        // Focus, menu and mouse events are no key: a wait for one goes on.
        if (!wait || keyQueued || seen.resized) return seen;
    }
}

int takeKey()
{
    if (con.keyCount == 0) return NoKey;
    const int key = con.keys[con.firstKey];
    con.firstKey = (con.firstKey + 1) % KeyQueueSize;
    --con.keyCount;
    return key;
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

}  // namespace windows_console

using namespace windows_console;

bool openConsole()
{
    con.input = GetStdHandle(STD_INPUT_HANDLE);
    con.playerScreen = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD outputMode = 0;
    if (!GetConsoleMode(con.input, &con.inputModeBefore) || !GetConsoleMode(con.playerScreen, &outputMode)) {
        say("needs a console: standard input and output must both be one");
        return false;
    }
    CONSOLE_SCREEN_BUFFER_INFO before;
    if (!GetConsoleCursorInfo(con.playerScreen, &con.cursorBefore))
        con.cursorBefore = CONSOLE_CURSOR_INFO{25, TRUE};
    con.cursorAtBefore =
        GetConsoleScreenBufferInfo(con.playerScreen, &before) ? before.dwCursorPosition : COORD{0, 0};
    con.screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (con.screen == INVALID_HANDLE_VALUE) {
        say("the console would not give the game a screen buffer of its own");
        return false;
    }
    // Every way out from here on gives the player's console back.
    givenBack = 0;
    SetConsoleCtrlHandler(onControl, TRUE);
    SetUnhandledExceptionFilter(onCrash);
    std::signal(SIGABRT, onAbort);
    // Keys one at a time, unechoed, with size changes reported; Ctrl-C stays the console's. Quick edit
    // is left off, so that a click does not hold the game still.
    SetConsoleMode(con.input, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    SetConsoleActiveScreenBuffer(con.screen);
    const CONSOLE_CURSOR_INFO hidden{1, FALSE};
    SetConsoleCursorInfo(con.screen, &hidden);
    con.columns = con.rows = 0;
    readWindowSize();
    con.timer = CreateWaitableTimerExW(nullptr, nullptr, HighResolutionTimer, TIMER_ALL_ACCESS);
    if (!con.timer) {
        con.timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
        con.periodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
    con.open = true;
    con.noDelay = false;
    con.showingText = true;
    con.noticeDismissed = false;
    con.fg = White;
    con.bg = Black;
    con.bold = false;
    std::memset(con.text, 0, sizeof con.text);
    dropKeys();
    forgetShown();
    redrawShown();
    if (tooSmall()) showSizeNotice();
    return true;
}

void closeConsole()
{
    if (!con.open) return;
    con.open = false;
    givePlayerConsoleBack();
    SetConsoleCtrlHandler(onControl, FALSE);
    if (con.periodSet) timeEndPeriod(1);
    con.periodSet = false;
    if (con.timer) CloseHandle(con.timer);
    con.timer = nullptr;
    CloseHandle(con.screen);
}

void clearScreen()
{
    con.showingText = true;
    con.textOverFrame = false;
    std::memset(con.text, 0, sizeof con.text);
}

void setNoDelay(bool on) { con.noDelay = on; }

void setColour(int fg, int bg, bool bold)
{
    con.fg = fg & 7;
    con.bg = bg & 7;
    con.bold = bold;
}

void putText(int row, int column, const char* text)
{
    if (row < 0 || row >= ScreenRows) return;
    // Over a frame, the text kept is only what stands over it.
    if (!con.showingText && !con.textOverFrame) {
        std::memset(con.text, 0, sizeof con.text);
        con.textOverFrame = true;
    }
    for (int c = column; *text && c < ScreenColumns; ++c, ++text)
        if (c >= 0)
            con.text[row][c] = TextCell{*text, static_cast<uint8_t>(con.fg), static_cast<uint8_t>(con.bg),
                                        con.bold ? uint8_t{1} : uint8_t{0}};
}

void refreshScreen()
{
    CellGrid grid;
    screenGrid(grid);
    showCells(grid);
}

int readKey()
{
    for (;;) {
        const InputSeen seen = pumpInput(false);
        if (seen.resized) noteResize();
        const int key = takeKey();
        if (con.noDelay) return key == UnusedKey ? NoKey : key;
        // A text screen ends on any key, those play has no use for included; a resize is no key.
        if (key != NoKey) return key;
        if (pumpInput(true).resized) noteResize();
    }
}

// The console's key events carry the key's scan code: the letter block is read by place.
bool keysByPlace() { return true; }

void flushFrame()
{
    con.showingText = false;
    con.textOverFrame = false;
    CellGrid grid;
    frameGrid(grid);
    showCells(grid);
}

void waitUntil(uint32_t target)
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    const uint32_t ahead = target - tickCount();  // wraps like the count
    if (ahead == 0 || ahead > 1000) return;
    // Wake at the start of the target millisecond: what has passed of the current one is taken off.
    const int64_t intoMillisecond =
        (counter.QuadPart % frequency.QuadPart) * 10000000 / frequency.QuadPart % 10000;  // in 100 ns
    // Timers wake a little late (a quarter of a millisecond on average under Wine): the timer is set that
    // much early where there is room, and a wake before the moment is followed by one more short wait.
    int64_t rest = static_cast<int64_t>(ahead) * 10000 - intoMillisecond;
    if (rest > 2 * TimerLateness) rest -= TimerLateness;
    LARGE_INTEGER due;
    due.QuadPart = -rest;  // negative: from now
    if (con.timer && SetWaitableTimer(con.timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(con.timer, INFINITE);
    else Sleep(ahead);
}
