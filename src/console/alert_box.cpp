// The alert's lines, its keys and its box's placement.
#include "console/alert_box.h"

#include <cstring>

#include "console/keycodes.h"
#include "console/screen.h"

namespace {

constexpr int FrameAndMargins = 8;  // a box is this many columns wider than its widest line
constexpr int MaxInner = ScreenColumns - FrameAndMargins;  // the widest line a box on the screen holds

int width(const char* s) { return static_cast<int>(std::strlen(s)); }

}  // namespace

AlertLines alertLines(const char* text, const char* caption, const char* detail)
{
    return AlertLines{text, caption, detail && *detail ? detail : nullptr};
}

bool dismissesAlert(int key)
{
    return key == '\n' || key == '\r' || key == KeyPadEnter || key == ' ' || key == EscKey;
}

AlertBox placeAlertBox(const AlertLines& lines, int columns, int rows)
{
    // The caption stands on the top frame line with a space each side and some frame beside it.
    int inner = width(AlertOkButton);
    if (width(lines.text) > inner) inner = width(lines.text);
    if (lines.detail && width(lines.detail) > inner) inner = width(lines.detail);
    if (width(lines.caption) + 4 > inner) inner = width(lines.caption) + 4;
    if (inner > MaxInner) inner = MaxInner;
    AlertBox place;
    place.rows = lines.detail ? 8 : 7;
    place.columns = inner + FrameAndMargins;
    const int areaRows = rows < ScreenRows ? rows : ScreenRows;
    const int areaColumns = columns < ScreenColumns ? columns : ScreenColumns;
    if (place.rows > rows) place.rows = rows;
    if (place.columns > columns) place.columns = columns;
    place.top = areaRows > place.rows ? (areaRows - place.rows) / 2 : 0;
    place.left = areaColumns > place.columns ? (areaColumns - place.columns) / 2 : 0;
    return place;
}

AlertLinePlace alertCentred(const AlertBox& box, const char* line)
{
    const int room = box.columns - 2;
    if (room <= 0) return {0, 0};
    const int shown = width(line) < room ? width(line) : room;
    return {(box.columns - shown) / 2, shown};
}

AlertLinePlace alertCaption(const AlertBox& box, const char* caption)
{
    const int room = box.columns - 4;
    const int w = width(caption);
    return {(box.columns - w - 2) / 2, w < room ? w : (room > 0 ? room : 0)};
}
