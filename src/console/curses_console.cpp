// The console on ncursesw: opening, colours and glyph looks, drawing, key reading, the size notice.
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <term.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/console.h"
#include "console/framebuffer.h"
#include "console/glyphs.h"
#include "console/keymap.h"
#include "console/message_text.h"
#include "console/terminal_guard.h"
#include "console/terminal_looks.h"

namespace {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int MaxGlyphs = 32;
constexpr int LooksPerGlyph = 8 * 8 * 2;  // fg, bg, bold
constexpr int EscapeDelayMs = 25;         // how long a lone Esc waits to be told from a sequence
constexpr int EscapeRestMs = 25;          // how long the rest of a started sequence may take
constexpr int EmptyReadsForHangUp = 3;
constexpr int HangUpCheckEvery = 8;  // empty reads between two looks for a hang-up

// One cell of the text screen as putText left it, kept to show it again after a resize.
struct TextCell {
    char ch;  // 0: untouched since clearScreen
    uint8_t fg, bg, bold;
};

struct CursesConsole {
    bool open;
    bool noDelay;               // the game's no-delay mode; curses itself never blocks, waiting is done here
    bool utf8;                  // the character set is UTF-8
    bool brightColours;         // bold cells take the bright pairs
    bool showingText;           // what the screen holds: a text screen (true) or a frame of play
    bool repaintNext;           // the next refresh sends every cell again
    bool noticeDismissed;       // the player chose to play on a screen too small
    bool windowHoldsFrame;      // the window holds the looks of shownFrame, cell for cell
    MouseReportRest mouseRest;  // what is left of a report once curses has read KEY_MOUSE
    int emptyReads;             // readable input that gave no key, in a row
    int readsSinceHangUpCheck;
    int fg, bg;
    bool bold;
    TextCell text[ScreenRows][ScreenColumns];
    ScreenCell shownFrame[FieldCells];  // the frame last copied to the window
    uint8_t glyphIndex[256];
    cchar_t looks[MaxGlyphs * LooksPerGlyph];
};

CursesConsole con;

void say(const char* line) { std::fprintf(stderr, "quendrax: %s\n", line); }

const char* capability(const char* name)
{
    char* s = tigetstr(name);
    return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

attr_t colourAttr(int fg, int bg, bool bold)
{
    return static_cast<attr_t>(COLOR_PAIR(cellPair(fg, bg, bold, con.brightColours))) | (bold ? A_BOLD : 0);
}

// --- Opening ---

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

// Keys reach the game one at a time, unechoed, with Ctrl-S and Ctrl-Q as plain keys; Ctrl-C, Ctrl-Z
// and the quit key keep their signals.
void setUpInput()
{
    keypad(stdscr, TRUE);
    cbreak();
    noecho();
    nodelay(stdscr, TRUE);
    set_escdelay(EscapeDelayMs);
    typeahead(-1);
    termios modes;
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF));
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
// colours, attributes tell apart what colours would.
void buildLooks()
{
    const bool mono = !has_colors();
    const uint8_t offered = mono ? offeredMonoAttributes() : 0;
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
        for (int fg = 0; fg < 8; ++fg)
            for (int bg = 0; bg < 8; ++bg)
                for (int bold = 0; bold < 2; ++bold) {
                    cchar_t& look = con.looks[gi * LooksPerGlyph + (fg * 8 + bg) * 2 + bold];
                    const int pair = cellPair(fg, bg, bold != 0, con.brightColours);
                    const attr_t attrs = mono ? monoCursesAttributes(monoAttributes(
                                                    g.code, static_cast<uint8_t>(fg), bold != 0, offered))
                                              : (bold ? A_BOLD : A_NORMAL);
                    setcchar(&look, wch, base | attrs, static_cast<short>(pair), nullptr);
                }
    }
    for (int code = 0; code < 256; ++code) con.glyphIndex[code] = static_cast<uint8_t>(blankIndex);
    for (int gi = 0; gi < count; ++gi) con.glyphIndex[glyphSet[gi].code] = static_cast<uint8_t>(gi);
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

// --- Drawing ---

bool tooSmall() { return COLS < ScreenColumns || LINES < ScreenRows; }

void refreshNow()
{
    // After a stop the terminal was given back and taken again: a full repaint clears it and sends every
    // cell with its colours, whatever state it was left in.
    if (guardTakeRepaint()) con.repaintNext = true;
    if (con.repaintNext) {
        clearok(curscr, TRUE);
        con.repaintNext = false;
    }
    wrefresh(stdscr);
}

bool sameCell(const ScreenCell& a, const ScreenCell& b)
{
    return a.glyph == b.glyph && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold;
}

// Copies the frame buffer to the window in storage order, each cell positioned. Where the window still
// holds the last frame, a cell that has not changed since is already there and is passed over: curses
// would find nothing to send for it, and the pass costs a comparison instead of a character added.
// Returns how many cells were handed to curses.
int drawFrameCells()
{
    int handed = 0;
    // Each look carries its own colour and bold; the window's own attributes must add nothing.
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    const bool onlyChanges = con.windowHoldsFrame;
    for (int x = 0; x < ScreenColumns; ++x)
        for (int y = 0; y < ScreenRows; ++y) {
            const ScreenCell& c = frameCell(x, y);
            ScreenCell& shown = con.shownFrame[x * FieldHeight + y];
            if (onlyChanges && sameCell(c, shown)) continue;
            shown = c;
            ++handed;
            const int index = con.glyphIndex[c.glyph] * LooksPerGlyph + ((c.fg & 7) * 8 + (c.bg & 7)) * 2 +
                              (c.bold ? 1 : 0);
            mvwadd_wch(stdscr, y, x, &con.looks[index]);
        }
    con.windowHoldsFrame = true;
    wattrset(stdscr, colourAttr(con.fg, con.bg, con.bold));
    return handed;
}

void drawTextCells()
{
    con.windowHoldsFrame = false;
    wmove(stdscr, 0, 0);
    wclrtobot(stdscr);
    for (int row = 0; row < ScreenRows; ++row)
        for (int col = 0; col < ScreenColumns; ++col) {
            const TextCell& t = con.text[row][col];
            if (!t.ch) continue;
            wattrset(stdscr, colourAttr(t.fg, t.bg, t.bold != 0));
            mvwaddch(stdscr, row, col, static_cast<chtype>(static_cast<unsigned char>(t.ch)));
        }
    wattrset(stdscr, colourAttr(con.fg, con.bg, con.bold));
}

// Shows again, whole, what the game last put on the screen.
void redrawShown()
{
    if (con.showingText) drawTextCells();
    else {
        con.windowHoldsFrame = false;
        drawFrameCells();
    }
    con.repaintNext = true;
    refreshNow();
}

// --- Keys ---

[[noreturn]] void terminalGone() { guardEndAsHangUp(); }

// After curses had nothing: a terminal that hung up, or input that keeps giving nothing, ends the game.
void checkHangUp()
{
    // A look every few empty reads is enough to notice a terminal gone within a fraction of a second,
    // without a system call on every frame of play.
    if (++con.readsSinceHangUpCheck < HangUpCheckEvery) return;
    con.readsSinceHangUpCheck = 0;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) {
        con.emptyReads = 0;
        return;
    }
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) terminalGone();
    if (++con.emptyReads >= EmptyReadsForHangUp) terminalGone();
}

// Blocks until input waits, a signal comes (a resize, a return from a stop) or the terminal hangs up.
void waitForInput()
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, -1) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) terminalGone();
}

// After a byte from 128 up: the rest of its character in the locale's encoding, read and dropped, so
// that none of its bytes is taken for a key of its own. A code that does not belong to it is left for
// the next read.
void readRestOfCharacter(int first)
{
    std::mbstate_t state{};
    if (feedCharacter(state, first, true) != CharacterEnd::NeedsMore) return;
    wtimeout(stdscr, EscapeRestMs);
    for (int taken = 1; taken < MB_LEN_MAX; ++taken) {
        const int code = wgetch(stdscr);
        const CharacterEnd end = feedCharacter(state, code, false);
        if (end == CharacterEnd::Before && code != ERR) ungetch(code);
        if (end != CharacterEnd::NeedsMore) break;
    }
    nodelay(stdscr, TRUE);
}

// The rest of a mouse report, read and dropped: the game asks for no mouse events, but a terminal left
// reporting them by another program sends them all the same.
void readRestOfMouseReport(MouseReportRest rest)
{
    if (rest == MouseReportRest::None) return;
    wtimeout(stdscr, EscapeRestMs);
    EscapeTail tail = EscapeTail::Parameters;
    for (int taken = 0; rest == MouseReportRest::ThreeBytes ? taken < 3 : tail != EscapeTail::Done; ++taken) {
        const int code = wgetch(stdscr);
        if (code == ERR) break;
        tail = feedEscapeTail(tail, code);
    }
    nodelay(stdscr, TRUE);
}

// After an Esc: a lone Esc is the Esc key; one that came with more bytes began a sequence curses does
// not know or an Alt combination, which is read to its end and is a key without use, unless it was
// a report the terminal made of its own accord.
int readAfterEscape()
{
    int code = wgetch(stdscr);
    if (code == ERR) return EscKey;
    int tail[32];
    size_t length = 0;
    bool whole = true;  // every code of the sequence is in tail
    EscapeTail state = EscapeTail::Start;
    for (;;) {
        if (length < sizeof tail / sizeof tail[0]) tail[length++] = code;
        else whole = false;
        state = feedEscapeTail(state, code);
        if (code >= 0x80 && code <= 0xFF) readRestOfCharacter(code);  // Alt with a letter outside ASCII
        if (state == EscapeTail::Done) break;
        wtimeout(stdscr, EscapeRestMs);
        code = wgetch(stdscr);
        if (code == ERR) break;
        // A resize, or the Esc of the next sequence, is left for the next read.
        if (code == KEY_RESIZE || (code == EscKey && state == EscapeTail::Parameters)) {
            ungetch(code);
            break;
        }
    }
    nodelay(stdscr, TRUE);
    if (!whole) return UnusedKey;
    MouseReportRest rest = MouseReportRest::None;
    const int key = escapeSequenceKey(tail, length, rest);
    readRestOfMouseReport(rest);
    return key;
}

struct KeyRead {
    int key;        // normalised, NoKey for none
    bool gotInput;  // curses gave something, key or not
    bool resized;
};

// One read without waiting.
KeyRead readOnce()
{
    int code = wgetch(stdscr);
    if (code == ERR) {
        checkHangUp();
        return {NoKey, false, false};
    }
    con.emptyReads = 0;
    if (code == KEY_RESIZE) {
        con.windowHoldsFrame = false;  // curses has resized the window, and cleared parts of it
        return {NoKey, true, true};
    }
    if (code == EscKey) return {readAfterEscape(), true, false};
    if (code == KEY_MOUSE) readRestOfMouseReport(con.mouseRest);
    if (code >= 0x80 && code <= 0xFF) readRestOfCharacter(code);
    return {normaliseKey(code), true, false};
}

void drawSizeNotice()
{
    // The wide form where it fits; on a very narrow terminal the sizes come first, in short lines.
    char sizes[2][48];
    const char* notice[4];
    if (COLS >= 29) {
        std::snprintf(sizes[0], sizeof sizes[0], "QUENDRAX needs %d x %d cells;", ScreenColumns, ScreenRows);
        std::snprintf(sizes[1], sizeof sizes[1], "this terminal has %d x %d.", COLS, LINES);
        notice[2] = "Enlarge it, or press a key";
        notice[3] = "to play on a clipped screen.";
    } else {
        std::snprintf(sizes[0], sizeof sizes[0], "needs %dx%d", ScreenColumns, ScreenRows);
        std::snprintf(sizes[1], sizeof sizes[1], "has %dx%d", COLS, LINES);
        notice[2] = "enlarge or";
        notice[3] = "press a key";
    }
    notice[0] = sizes[0];
    notice[1] = sizes[1];
    con.windowHoldsFrame = false;
    werase(stdscr);
    const int top = LINES > 4 ? (LINES - 4) / 2 : 0;
    for (int i = 0; i < 4; ++i) {
        const int length = static_cast<int>(std::strlen(notice[i]));
        const int left = COLS > length ? (COLS - length) / 2 : 0;
        wattrset(stdscr, colourAttr(7, 0, i == 0));
        mvwaddnstr(stdscr, top + i, left, notice[i], COLS - left);
    }
    wattrset(stdscr, colourAttr(con.fg, con.bg, con.bold));
    con.repaintNext = true;
    refreshNow();
}

// While the terminal is too small: the notice, until it is large enough again or a key says to play
// on anyway. Nothing else runs meanwhile.
void showSizeNotice()
{
    drawSizeNotice();
    for (;;) {
        if (guardTakeRepaint()) {
            drawSizeNotice();
        }
        const KeyRead r = readOnce();
        if (r.resized) {
            if (!tooSmall()) break;
            drawSizeNotice();
        } else if (r.key != NoKey) {
            con.noticeDismissed = true;
            break;
        } else if (!r.gotInput) {
            waitForInput();
        }
    }
    redrawShown();
}

void noteResize()
{
    if (!tooSmall()) {
        con.noticeDismissed = false;
        redrawShown();
    } else if (!con.noticeDismissed) {
        showSizeNotice();
    } else {
        redrawShown();
    }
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
    guardNoteShellState();
    guardCatchSuspend();
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        say("the terminal could not be opened");
        return false;
    }
    set_term(screen);
    setUpPairs();
    curs_set(0);
    setUpInput();  // keypad mode first of all
    leaveok(stdscr, TRUE);
    // Raw glyph output: every look is a printable picture, line-drawing character or letter, so no
    // glyph code ever reaches the terminal as a control character.
    buildLooks();
    con.mouseRest = mouseReportRest(capability("kmous"));
    armGuard();
    con.open = true;
    con.noDelay = false;
    con.showingText = true;
    con.windowHoldsFrame = false;
    con.fg = 7;
    con.bg = 0;
    con.bold = false;
    std::memset(con.text, 0, sizeof con.text);
    if (tooSmall()) showSizeNotice();
    return true;
}

void closeConsole()
{
    if (!con.open) return;
    con.open = false;
    endwin();
    guardDisarm();
}

void clearScreen()
{
    con.showingText = true;
    con.windowHoldsFrame = false;
    std::memset(con.text, 0, sizeof con.text);
    wmove(stdscr, 0, 0);
    wclrtobot(stdscr);
}

void setNoDelay(bool on) { con.noDelay = on; }

void setColour(int fg, int bg, bool bold)
{
    con.fg = fg & 7;
    con.bg = bg & 7;
    con.bold = bold;
    wattrset(stdscr, colourAttr(con.fg, con.bg, bold));
}

void putText(int row, int column, const char* text)
{
    if (row < 0 || row >= ScreenRows || column < 0 || column >= ScreenColumns) return;
    const int room = ScreenColumns - column;
    int length = 0;
    while (length < room && text[length]) {
        con.text[row][column + length] =
            TextCell{text[length], static_cast<uint8_t>(con.fg), static_cast<uint8_t>(con.bg), con.bold};
        ++length;
    }
    // Clipped to the terminal's width, so a narrow terminal does not wrap the line.
    const int visible = COLS - column < length ? COLS - column : length;
    if (visible > 0) mvwaddnstr(stdscr, row, column, text, visible);
    con.windowHoldsFrame = false;
}

void refreshScreen() { refreshNow(); }

int readKey()
{
    for (;;) {
        if (!con.noDelay && guardTakeRepaint()) redrawShown();
        const KeyRead r = readOnce();
        if (r.resized) noteResize();
        if (con.noDelay) return r.key == UnusedKey ? NoKey : r.key;
        // A text screen ends on any key, those play has no use for included; a resize or a report the
        // terminal makes of its own accord is no key and the wait goes on.
        if (r.key != NoKey) return r.key;
        if (!r.gotInput) waitForInput();
    }
}

void flushFrame()
{
    con.showingText = false;
    const int handed = drawFrameCells();
    if (guardTakeRepaint()) con.repaintNext = true;
    // A frame the window already shows whole has nothing to send: most frames between world ticks.
    if (handed > 0 || con.repaintNext) refreshNow();
}
