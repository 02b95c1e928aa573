// quendrax-console-probe: a console on its own (curses, or the Windows one), for the terminal tests:
// shows every look a cell can take, echoes the codes readKey returns, waiting or not, or plays the
// console's table of cases (tests/console/cases.txt) for tests/console/run_table.py to read off the screen.
#include <cstdio>
#include <cstring>

#include "../console/console_cases.h"
#include "app/play.h"
#include "console/alert.h"
#include "console/console.h"
#include "console/framebuffer.h"
#include "console/glyphs.h"
#include "console/keycodes.h"
#include "system/clock.h"

namespace {

void pause10ms() { waitUntil(tickCount() + 10); }

// The faces in the soldiers' looks on black, with the kind the drawing writes for each.
struct SoldierFace {
    Colour fg;
    uint8_t bold;
    CellKind kind;
};
const SoldierFace soldierFaces[] = {
    {Blue, 0, PlayerCell},
    {Green, 0, WandererCell},
    {Brown, 0, ChaserCell},
    {Brown, 1, GunnerCell},
};

CellKind faceKind(int fg, int bg, int bold)
{
    for (const SoldierFace& f : soldierFaces)
        if (f.fg == fg && bg == Black && f.bold == bold) return f.kind;
    return PlainCell;
}

// Row fg, column bg * 2 + bold: a face in every colour (a soldier's where it has a soldier's look); row
// 10: every glyph of the set, white on black.
void showLooks()
{
    setNoDelay(true);
    for (int frame = 0;; ++frame) {
        frameBuffer = FrameBuffer{};
        for (int fg = 0; fg < 8; ++fg)
            for (int bg = 0; bg < 8; ++bg)
                for (int bold = 0; bold < 2; ++bold)
                    putCell(bg * 2 + bold, fg, 2, static_cast<uint8_t>(fg), static_cast<uint8_t>(bg),
                            static_cast<uint8_t>(bold), faceKind(fg, bg, bold));
        for (int i = 0; i < glyphSetSize; ++i) putCell(i * 2, 10, glyphSet[i].code, White, Black, 0);
        putCell(ScreenColumns - 1, ScreenRows - 1, 219, Blue, Black, 1);
        flushFrame();
        if (readKey() == 'q') return;
        pause10ms();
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
            pause10ms();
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

void show(const char* line)
{
    clearScreen();
    setColour(White, Black, false);
    putText(0, 0, line);
    refreshScreen();
}

// Waits for the key that says the screen has been read.
void waitForNext()
{
    setNoDelay(false);
    readKey();
}

// The table: each writing case shown until a key; each section of keys read (waiting or not) until a
// key that acts as '.', each read on a row of its own as "N: ACTS"; each alert shown until dismissed.
int playTable(const ConsoleCases& cases)
{
    for (const WriteCase& w : cases.writes) {
        clearScreen();
        setColour(White, Black, false);
        for (const CaseText& p : w.puts) putText(p.row, p.column, p.text.c_str());
        refreshScreen();
        waitForNext();
    }
    for (const KeySection& section : cases.keySections) {
        show(section.noDelay ? "keys nodelay" : "keys waiting");
        setNoDelay(section.noDelay);
        for (int row = 1;;) {
            const int key = readKey();
            if (key == NoKey) {
                pause10ms();
                continue;
            }
            const std::string line = std::to_string(row) + ": " + actsAs(key);
            putText(row < ScreenRows ? row : ScreenRows - 1, 0, line.c_str());
            refreshScreen();
            ++row;
            if (actsAs(key) == ".") break;
        }
        waitForNext();
    }
    int count = 0;
    for (const AlertCase& a : cases.alerts) {
        // The screen under it written and not yet shown, as game over's is when its store fails.
        clearScreen();
        setColour(White, Black, false);
        for (const CaseText& p : a.puts) putText(p.row, p.column, p.text.c_str());
        showAlert(a.text.c_str(), a.caption.c_str(), a.detail.c_str());
        show(("alert " + std::to_string(++count) + " dismissed").c_str());
        waitForNext();
    }
    show("table done");
    waitForNext();
    return 0;
}

// Frames paced as play paces them, each a blank frame shown: how many a second the console's wait lets
// through, said on standard error once the console is closed.
void paceFrames(int count, char* report, size_t size)
{
    setNoDelay(true);
    frameBuffer = FrameBuffer{};
    const uint32_t start = tickCount();
    for (int i = 0; i < count; ++i) {
        const uint32_t t0 = tickCount();
        flushFrame();
        readKey();
        paceFrame(t0);
    }
    const uint32_t spent = tickCount() - start;
    std::snprintf(report, size, "%d frames in %u ms: %.1f frames a second, %.2f ms a frame\n", count,
                  static_cast<unsigned>(spent), spent ? count * 1000.0 / spent : 0.0,
                  static_cast<double>(spent) / count);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    const bool table = !std::strcmp(mode, "table") && argc > 2;
    const bool frames = !std::strcmp(mode, "frames");
    if (std::strcmp(mode, "looks") && std::strcmp(mode, "keys") && std::strcmp(mode, "keys-nodelay") &&
        !table && !frames) {
        std::fprintf(stderr, "usage: quendrax-console-probe looks|keys|keys-nodelay|table CASES|frames\n");
        return 2;
    }
    ConsoleCases cases;
    std::string error;
    if (table && !loadConsoleCases(argv[2], cases, error)) {
        std::fprintf(stderr, "quendrax-console-probe: %s\n", error.c_str());
        return 2;
    }
    if (!openConsole()) return 1;
    char report[120] = "";
    if (frames) paceFrames(1000, report, sizeof report);
    else if (table) playTable(cases);
    else if (!std::strcmp(mode, "looks")) showLooks();
    else echoKeys(!std::strcmp(mode, "keys-nodelay"));
    closeConsole();
    std::fputs(report, stderr);
    return 0;
}
