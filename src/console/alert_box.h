// The alert's lines, the keys that dismiss it and where its box stands: the same in every console that
// draws the alert itself.
#pragma once

// The one button.
constexpr char AlertOkButton[] = "< OK >";
// The rows of the text and the detail line inside the box; the button stands three rows above its end.
constexpr int AlertTextRow = 2;
constexpr int AlertDetailRow = 3;

// What the alert says.
struct AlertLines {
    const char* text;
    const char* caption;
    const char* detail;  // nullptr: no such line
};
// The lines of showAlert(text, caption, detail): an empty or missing detail is no line.
AlertLines alertLines(const char* text, const char* caption, const char* detail);
// The keys that dismiss the alert: Enter (the keypad's too), Space and Esc. Every other key, reports a
// terminal makes of its own accord and keys the console does not know leave it standing.
bool dismissesAlert(int key);

struct AlertBox {
    int rows, columns, top, left;
};

// The box for the lines on a console of columns x rows: as wide as its widest line and the caption need,
// at most the screen's width, centred on the game's screen area or on a smaller console, cut to the
// console's size.
AlertBox placeAlertBox(const AlertLines& lines, int columns, int rows);
// The row of the button inside the box.
inline int alertButtonRow(const AlertBox& box) { return box.rows - 3; }
// A line centred between the frame's sides: how many of its characters fit, and the column inside the
// box of the first; 0 fit where there is no room.
struct AlertLinePlace {
    int column, shown;
};
AlertLinePlace alertCentred(const AlertBox& box, const char* line);
// The caption on the top frame line: the column inside the box of the space before it, and how many of
// its characters fit (a space follows them).
AlertLinePlace alertCaption(const AlertBox& box, const char* caption);
