// The console in a Windows console window: its opening and closing, the game's own screen buffer
// made and shown, and the player's screen buffer and input modes given back on every way out (Ctrl-C,
// the window closed, a crash). Drawing is windows_draw.cpp, keys and the size notice windows_keys.cpp,
// the frame's wait windows_wait.cpp.
#include "console/windows/windows_private.h"

#include <timeapi.h>

#include <csignal>
#include <cstdio>

#include "console/console.h"

namespace windows_console {

WindowsConsole con;

}  // namespace windows_console

using namespace windows_console;

namespace {

// The exit status of a game ended by Ctrl-C, Ctrl-Break or its window closed: the one Windows gives a
// console program that Ctrl-C ends.
constexpr UINT EndedByControlStatus = 0xC000013A;
// A waitable timer of high resolution (Windows 10 from version 1803); older systems, and Wine, make
// do with a plain one and the system timer at 1 ms.
constexpr DWORD HighResolutionTimer = 0x00000002;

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
    givePlayerTitleBack();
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

}  // namespace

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
    setTextColour(con.text, White, Black, false);
    clearText(con.text);
    dropKeys(con.keys);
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
