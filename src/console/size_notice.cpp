// The size notice's lines.
#include "console/size_notice.h"

#include <cstdio>

#include "console/screen.h"

// Formats the size warning into fixed buffers, cut to fit by snprintf, and decides after a resize
// whether it is shown; the only state kept between calls is the caller's dismissed flag.
SizeNotice sizeNotice(int columns, int rows)
{
    SizeNotice n;
    // 29 is the length of the longest wide line, "QUENDRAX needs 80 x 25 cells;", so rewording it
    // moves this limit.
    if (columns >= 29) {
        std::snprintf(n.lines[0], sizeof n.lines[0], "QUENDRAX needs %d x %d cells;", ScreenColumns,
                      ScreenRows);
        std::snprintf(n.lines[1], sizeof n.lines[1], "this terminal has %d x %d.", columns, rows);
        std::snprintf(n.lines[2], sizeof n.lines[2], "Enlarge it, or press a key");
        std::snprintf(n.lines[3], sizeof n.lines[3], "to play on a clipped screen.");
    } else {
        std::snprintf(n.lines[0], sizeof n.lines[0], "needs %dx%d", ScreenColumns, ScreenRows);
        std::snprintf(n.lines[1], sizeof n.lines[1], "has %dx%d", columns, rows);
        std::snprintf(n.lines[2], sizeof n.lines[2], "enlarge or");
        std::snprintf(n.lines[3], sizeof n.lines[3], "press a key");
    }
    return n;
}

AfterResize afterResize(bool tooSmall, bool& noticeDismissed)
{
    // The flag is only cleared here, never set: the caller must set it on dismissal.
    if (!tooSmall) noticeDismissed = false;
    return tooSmall && !noticeDismissed ? AfterResize::ShowNotice : AfterResize::Redraw;
}
