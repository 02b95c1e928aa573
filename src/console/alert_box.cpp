// The alert box's placement.
#include "console/alert_box.h"

#include <cstring>

#include "console/screen.h"

namespace {

constexpr int FrameAndMargins = 8;  // a box is this many columns wider than its widest line
constexpr int MaxInner = ScreenColumns - FrameAndMargins;  // the widest line a box on the screen holds

int width(const char* s) { return static_cast<int>(std::strlen(s)); }

}  // namespace

AlertBox placeAlertBox(const char* text, const char* caption, const char* detail, int columns, int rows)
{
    // The caption stands on the top frame line with a space each side and some frame beside it.
    int inner = width(AlertOkButton);
    if (width(text) > inner) inner = width(text);
    if (detail && width(detail) > inner) inner = width(detail);
    if (width(caption) + 4 > inner) inner = width(caption) + 4;
    if (inner > MaxInner) inner = MaxInner;
    AlertBox place;
    place.rows = detail ? 8 : 7;
    place.columns = inner + FrameAndMargins;
    const int areaRows = rows < ScreenRows ? rows : ScreenRows;
    const int areaColumns = columns < ScreenColumns ? columns : ScreenColumns;
    if (place.rows > rows) place.rows = rows;
    if (place.columns > columns) place.columns = columns;
    place.top = areaRows > place.rows ? (areaRows - place.rows) / 2 : 0;
    place.left = areaColumns > place.columns ? (areaColumns - place.columns) / 2 : 0;
    return place;
}

AlertLinePlace alertCentred(const AlertBox& box, int width)
{
    const int room = box.columns - 2;
    if (room <= 0) return {0, 0};
    const int shown = width < room ? width : room;
    return {(box.columns - shown) / 2, shown};
}

AlertLinePlace alertCaption(const AlertBox& box, int width)
{
    const int room = box.columns - 4;
    return {(box.columns - width - 2) / 2, width < room ? width : (room > 0 ? room : 0)};
}
