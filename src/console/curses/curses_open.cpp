// The curses console's opening and closing: the locale, the terminal description, colour pairs, input
// modes, every look a cell can take, and the terminal guard armed.
#include "console/curses/curses_private.h"

#include <term.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include "console/console.h"
#include "console/curses/terminal_looks.h"
#include "console/glyphs.h"
#include "console/message_text.h"
#include "system/posix/terminal_guard.h"

// A test build of the console is told each step of its opening and closing, to send itself a
// signal or a stop there (tests/e2e/console_steps.cpp); the game's console has no such steps.
#if defined(QUENDRAX_CONSOLE_STEPS)
void consoleStep(const char* step);
#define CONSOLE_STEP(step) consoleStep(step)
#else
#define CONSOLE_STEP(step) ((void)0)
#endif

namespace curses_console {

CursesConsole con;

}  // namespace curses_console

using namespace curses_console;

namespace {

void say(const char* line) { std::fprintf(stderr, "quendrax: %s\n", line); }

const char* capability(const char* name)
{
    char* s = tigetstr(name);
    return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

// The locale's character set, or UTF-8 through C.UTF-8 where the locale is plain C or POSIX.
bool chooseLocale()
{
    std::setlocale(LC_ALL, "");
    char before[64];
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    std::snprintf(before, sizeof before, "%s", ctype ? ctype : "C");
    switch (chooseCharset(nl_langinfo(CODESET), before)) {
    case CharsetPlan::KeepLocale: return true;
    case CharsetPlan::TryCUtf8:
        if ((std::setlocale(LC_CTYPE, "C.UTF-8") || std::setlocale(LC_CTYPE, "C.utf8")) &&
            isUtf8Codeset(nl_langinfo(CODESET)))
            return true;
        std::setlocale(LC_CTYPE, before);
        return false;
    case CharsetPlan::LegacyCharset: return false;
    }
    return false;
}

// A terminal description that exists and can place the cursor; otherwise says why not.
bool terminalUsable(const char* term)
{
    char shown[MessageTextSize];
    messageText(term, shown);
    char line[160];
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        if (status == -1)
            std::snprintf(line, sizeof line, "no terminal descriptions found, so TERM=\"%s\" is unknown",
                          shown);
        else std::snprintf(line, sizeof line, "unknown terminal type \"%s\" (TERM)", shown);
        say(line);
        return false;
    }
    const bool canPlace = capability("cup") != nullptr;
    del_curterm(cur_term);
    if (!canPlace) {
        std::snprintf(line, sizeof line, "terminal type \"%s\" cannot place the cursor", shown);
        say(line);
    }
    return canPlace;
}

void setUpPairs()
{
    start_color();
    // Pair 0 is white on black: said so, curses draws it so on a light terminal too.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int fg = 0; fg < 8; ++fg)
        for (int bg = 0; bg < 8; ++bg) {
            if (fg == 7 && bg == 0) continue;
            init_pair(static_cast<short>(pairNumber(fg, bg)), cursesColour[fg], cursesColour[bg]);
        }
    con.brightColours = terminalHasBrightColours(COLORS, COLOR_PAIRS);
    if (!con.brightColours) return;
    for (int fg = 0; fg < 8; ++fg)
        for (int bg = 0; bg < 8; ++bg)
            init_pair(static_cast<short>(brightPairNumber(fg, bg)), static_cast<short>(cursesColour[fg] + 8),
                      cursesColour[bg]);
}

// Keys reach the game one at a time, unechoed, with Ctrl-S and Ctrl-Q as plain keys; Ctrl-C and the
// quit key keep their signals. Ctrl-Z comes as a byte, which gives the terminal back before the stop
// (the guard's suspend key).
void setUpInput()
{
    keypad(stdscr, TRUE);
    cbreak();
    noecho();
    nodelay(stdscr, TRUE);
    // Handed its input an arrival at a time, curses has the whole of a sequence at once, and a lone Esc
    // has waited for its rest already.
    set_escdelay(con.keyPipe[0] >= 0 ? 1 : EscapeDelayMs);
    typeahead(-1);
    termios modes;
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF));
#if defined(_POSIX_VDISABLE)
        if (guardSuspendKey() >= 0) modes.c_cc[VSUSP] = _POSIX_VDISABLE;
#endif
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    def_prog_mode();
    for (int i = 0; i < extraSequenceCount; ++i) {
        define_key(extraSequences[i].bytes, 0);
        define_key(extraSequences[i].bytes, ExtraKeyBase + i);
    }
}

bool pictureFits(char32_t picture)
{
    const wchar_t wc = static_cast<wchar_t>(picture);
    if (wcwidth(wc) != 1) return false;
    if (con.utf8) return true;
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    return std::wcrtomb(bytes, wc, &state) != static_cast<size_t>(-1);
}

const cchar_t* lineDrawingChar(char key)
{
    switch (key) {
    case '`': return WACS_DIAMOND;
    case 'a': return WACS_CKBOARD;
    case '0': return WACS_BLOCK;
    case 's': return WACS_S9;
    case 'o': return WACS_S1;
    case '~': return WACS_BULLET;
    default: return nullptr;
    }
}

// The attributes the terminal offers for telling cells apart without colours.
uint8_t offeredMonoAttributes()
{
    const attr_t offered = term_attrs();
    return static_cast<uint8_t>((offered & WA_BOLD ? MonoBold : 0) |
                                (offered & WA_UNDERLINE ? MonoUnderline : 0) |
                                (offered & WA_REVERSE ? MonoReverse : 0) | (offered & WA_DIM ? MonoDim : 0));
}

attr_t monoCursesAttributes(uint8_t mono)
{
    return (mono & MonoBold ? WA_BOLD : 0) | (mono & MonoUnderline ? WA_UNDERLINE : 0) |
           (mono & MonoReverse ? WA_REVERSE : 0) | (mono & MonoDim ? WA_DIM : 0);
}

// Every (glyph, fg, bg, bold) a cell can take, prepared once so that drawing only copies. Without
// colours, every (glyph, kind, bold): attributes tell apart what colours would.
void buildLooks()
{
    con.mono = !has_colors();
    const uint8_t offered = con.mono ? offeredMonoAttributes() : 0;
    std::memset(con.glyphIndex, 0, sizeof con.glyphIndex);
    const char* acsc = capability("acsc");
    const int count = glyphSetSize < MaxGlyphs ? glyphSetSize : MaxGlyphs;
    int blankIndex = 0;
    for (int gi = 0; gi < count; ++gi) {
        const GlyphLook& g = glyphSet[gi];
        if (g.code == 0) blankIndex = gi;
        wchar_t wch[CCHARW_MAX + 1] = {};
        attr_t base = A_NORMAL;
        const cchar_t* line = lineDrawingChar(g.lineDrawing);
        switch (chooseGlyphDraw(g, pictureFits(g.picture), line ? acsc : nullptr)) {
        case GlyphDraw::Picture: wch[0] = static_cast<wchar_t>(g.picture); break;
        case GlyphDraw::LineDrawing: {
            short pair = 0;
            getcchar(line, wch, &base, &pair, nullptr);
            base &= ~(A_COLOR | A_BOLD);
            break;
        }
        case GlyphDraw::Plain: wch[0] = static_cast<wchar_t>(g.ascii); break;
        }
        if (con.mono) {
            for (int kind = 0; kind < CellKindCount; ++kind)
                for (int bold = 0; bold < 2; ++bold) {
                    const attr_t attrs =
                        monoCursesAttributes(monoAttributes(static_cast<CellKind>(kind), bold != 0, offered));
                    setcchar(&con.monoLooks[monoLookIndex(gi, kind, bold != 0)], wch, base | attrs, 0,
                             nullptr);
                }
            continue;
        }
        for (int fg = 0; fg < ColourCount; ++fg)
            for (int bg = 0; bg < ColourCount; ++bg)
                for (int bold = 0; bold < 2; ++bold) {
                    cchar_t& look = con.looks[lookIndex(gi, fg, bg, bold != 0)];
                    const int pair = cellPair(fg, bg, bold != 0, con.brightColours);
                    setcchar(&look, wch, base | (bold ? A_BOLD : A_NORMAL), static_cast<short>(pair),
                             nullptr);
                }
    }
    for (int code = 0; code < 256; ++code) con.glyphIndex[code] = static_cast<uint8_t>(blankIndex);
    for (int gi = 0; gi < count; ++gi) con.glyphIndex[glyphSet[gi].code] = static_cast<uint8_t>(gi);
}

// Where curses reads its keys: a pipe the console hands each arrival of input to (curses then never
// reads the terminal itself; it sets the terminal's modes through its output), or standard input.
FILE* openKeyPipe()
{
    con.keyPipe[0] = con.keyPipe[1] = -1;
    con.pendingLength = 0;
    con.arrivalCount = 0;
    con.inputHeld = false;
    int ends[2];
    if (pipe(ends) != 0) return stdin;
    for (int fd : ends) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    FILE* in = fdopen(ends[0], "r");
    if (!in) {
        close(ends[0]);
        close(ends[1]);
        return stdin;
    }
    con.keyPipe[0] = ends[0];
    con.keyPipe[1] = ends[1];
    return in;
}

// What the guard writes to give the terminal back and to take it again after a suspend.
void armGuard()
{
    char leave[512];
    size_t n = 0;
    leave[n++] = '\030';  // cancels any sequence left half written
    n = appendCapability(leave, n, sizeof leave, capability("sgr0"));
    n = appendCapability(leave, n, sizeof leave, capability("op"));
    n = appendCapability(leave, n, sizeof leave, capability("rmkx"));
    n = appendCapability(leave, n, sizeof leave, capability("cnorm"));
    const char* rmcup = capability("rmcup");
    n = appendCapability(leave, n, sizeof leave, rmcup ? rmcup : capability("clear"));
    char resume[256];
    size_t m = 0;
    m = appendCapability(resume, m, sizeof resume, capability("smcup"));
    m = appendCapability(resume, m, sizeof resume, capability("smkx"));
    m = appendCapability(resume, m, sizeof resume, capability("civis"));
    guardSetSequences(leave, n, resume, m);
    guardNoteGameModes();
    guardArm();
}

}  // namespace

bool openConsole()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        say("needs a terminal: standard input and output must both be one");
        return false;
    }
    const char* term = std::getenv("TERM");
    if (!term || !*term) {
        say("TERM is not set, so the terminal type is unknown");
        return false;
    }
    if (!terminalUsable(term)) return false;
    con.utf8 = chooseLocale();
    // From the first change curses makes to the terminal, every way out gives it back: the handlers
    // are in place before, and a signal that comes while the terminal changes hands waits until the
    // guard is armed.
    guardNoteShellState();
    guardCatchSignals();
    guardHoldSignals();
    CONSOLE_STEP("signals held");
    SCREEN* screen = newterm(nullptr, stdout, openKeyPipe());
    if (!screen) {
        guardReleaseSignals();
        say("the terminal could not be opened");
        return false;
    }
    CONSOLE_STEP("newterm");
    set_term(screen);
    setUpPairs();
    curs_set(0);
    CONSOLE_STEP("cursor hidden");
    setUpInput();  // keypad mode first of all
    CONSOLE_STEP("input modes");
    leaveok(stdscr, TRUE);
    // Raw glyph output: every look is a printable picture, line-drawing character or letter, so no
    // glyph code ever reaches the terminal as a control character.
    buildLooks();
    con.mouseRest = mouseReportRest(capability("kmous"));
    // Until curses has once been ended and started again, it sends every cursor move of a refresh on
    // its own, as if the screen had not been set up; from then on a refresh goes out in one write (or
    // as few as its output buffer allows). The terminal sees a leave and a return before the first screen.
    endwin();
    CONSOLE_STEP("first endwin");
    doupdate();
    CONSOLE_STEP("first doupdate");
    guardWatchKeyboard();  // after curses's resize handler is in place
    armGuard();
    CONSOLE_STEP("armed");
    guardReleaseSignals();
    CONSOLE_STEP("signals released");
    con.open = true;
    con.noDelay = false;
    con.showingText = true;
    forgetShownFrame();
    setTextColour(con.text, White, Black, false);
    clearText(con.text);
    if (tooSmall()) showSizeNotice();
    return true;
}

void closeConsole()
{
    if (!con.open) return;
    con.open = false;
    // A stop or an end that comes while curses gives the terminal back waits until the guard has
    // nothing more to give back, and then finds the shell's modes and screen in place.
    guardHoldSignals();
    CONSOLE_STEP("closing held");
    endwin();
    CONSOLE_STEP("last endwin");
    guardDisarm();
    CONSOLE_STEP("disarmed");
    guardReleaseSignals();
    CONSOLE_STEP("closing released");
}
