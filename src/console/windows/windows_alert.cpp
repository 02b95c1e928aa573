// The modal alert drawn in the Windows console as the curses console draws its own: a framed box in
// bright white on blue with a caption, a text, a line saying what happened and one OK button, placed
// again after a size change. Enter, Space and Esc dismiss it.
#include "console/alert.h"
#include "console/alert_box.h"
#include "console/keycodes.h"
#include "console/windows/windows_private.h"

using namespace windows_console;

namespace {

struct BoxPainter {
    CellGrid& grid;
    const AlertBox& place;
    WORD attributes;
    void put(int row, int column, WCHAR ch) const
    {
        if (row < 0 || row >= place.rows || column < 0 || column >= place.columns) return;
        CHAR_INFO& c = grid.cells[place.top + row][place.left + column];
        c.Char.UnicodeChar = ch;
        c.Attributes = attributes;
    }
    void text(int row, int column, const char* s, int n) const
    {
        for (int i = 0; i < n && s[i]; ++i)
            put(row, column + i, static_cast<WCHAR>(static_cast<unsigned char>(s[i])));
    }
    // A line centred between the frame's sides, cut to the room there is.
    void centred(int row, const char* s) const
    {
        const AlertLinePlace at = alertCentred(place, s);
        text(row, at.column, s, at.shown);
    }
};

void drawBox(CellGrid& grid, const AlertLines& lines)
{
    const AlertBox place = placeAlertBox(lines, con.columns, con.rows);
    if (place.rows < 2 || place.columns < 2) return;
    const BoxPainter paint{grid, place, cellAttributes(White, Blue, true)};
    for (int row = 0; row < place.rows; ++row)
        for (int column = 0; column < place.columns; ++column) {
            const bool top = row == 0, bottom = row == place.rows - 1;
            const bool side = column == 0 || column == place.columns - 1;
            WCHAR ch = L' ';
            if ((top || bottom) && side)
                ch = top ? (column == 0 ? 0x250C : 0x2510) : (column == 0 ? 0x2514 : 0x2518);
            else if (top || bottom) ch = 0x2500;
            else if (side) ch = 0x2502;
            paint.put(row, column, ch);
        }
    const AlertLinePlace caption = alertCaption(place, lines.caption);
    paint.put(0, caption.column, L' ');
    paint.text(0, caption.column + 1, lines.caption, caption.shown);
    paint.put(0, caption.column + 1 + caption.shown, L' ');
    paint.centred(AlertTextRow, lines.text);
    if (lines.detail) paint.centred(AlertDetailRow, lines.detail);
    // The button in reverse video: blue on bright white, as a terminal shows bold and reverse.
    const BoxPainter button{grid, place, static_cast<WORD>(Blue | BACKGROUND_INTENSITY | (White << 4))};
    button.centred(alertButtonRow(place), AlertOkButton);
}

void showBox(const CellGrid& under, const AlertLines& lines)
{
    CellGrid grid = under;
    drawBox(grid, lines);
    showCells(grid);
}

}  // namespace

void showAlert(const char* text, const char* caption, const char* detail)
{
    if (!con.open) return;
    const AlertLines lines = alertLines(text, caption, detail);
    // A key still held from play must not dismiss the alert unseen.
    FlushConsoleInputBuffer(con.input);
    while (takeKey(con.keys) != NoKey) {}
    // Over the screen as it stands: a text screen written and not yet shown (game over's, when its
    // store fails) is the one under the box, as on a terminal.
    CellGrid under;
    screenGrid(under);
    showBox(under, lines);
    for (;;) {
        const InputSeen seen = pumpInput(true);
        if (seen.resized) {
            readWindowSize();
            forgetShown();
            showBox(under, lines);
        }
        bool done = false;
        for (int key = takeKey(con.keys); key != NoKey && !done; key = takeKey(con.keys))
            done = dismissesAlert(key);
        if (done) break;
    }
    while (takeKey(con.keys) != NoKey) {}
    // What lay under the box, back at once.
    showCells(under);
}
