// The notice every console shows while it is smaller than the screen: its four lines, defined once.
#pragma once

constexpr int SizeNoticeLines = 4;

struct SizeNotice {
    char lines[SizeNoticeLines][48];  // the first is drawn bold, each centred on its own row
};

// The notice for a console of columns x rows: the wide form where it fits, on a very narrow console the
// sizes first, in short lines.
SizeNotice sizeNotice(int columns, int rows);

// What a console shows after its size changed: the notice while it is too small, unless the player has
// played on past it (noticeDismissed, which a console large enough again forgets), else what the game
// showed, whole.
enum class AfterResize { ShowNotice, Redraw };
AfterResize afterResize(bool tooSmall, bool& noticeDismissed);
