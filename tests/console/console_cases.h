// The console's table of cases (tests/console/cases.txt) as records, read by each back-end's runner.
#pragma once

#include <string>
#include <vector>

struct CaseText {
    int row, column;
    std::string text;  // UTF-8
};

// The screen cleared, each put written in turn, then shown: the screen shows the see lines, else blank.
struct WriteCase {
    std::string name;
    std::vector<CaseText> puts, sees;
};

// A key pressed (or the console resized, for a name of "resize"), what the headless console is handed
// for it, and how it acts in play.
struct KeyCase {
    std::string name;
    int code;
    std::string acts;   // as actsAs writes it
    int columns, rows;  // a resize's new size
};

struct KeySection {
    bool noDelay;
    std::vector<KeyCase> keys;
};

// The screen cleared and each put written but not shown, then the alert over it: the screen shows the
// see lines while it stands.
struct AlertCase {
    std::string text, caption, detail;
    std::vector<CaseText> puts, sees;
    std::vector<std::string> ignore;
    std::string dismiss;
};

struct ConsoleCases {
    std::vector<WriteCase> writes;
    std::vector<KeySection> keySections;
    std::vector<AlertCase> alerts;
};

// Reads the table; false with error set (the line and what is wrong with it) when it cannot.
bool loadConsoleCases(const char* path, ConsoleCases& cases, std::string& error);
// How a code that readKey returned acts in play: the key byte after the key table's translation, as
// the character when it is printable, else two hexadecimal digits; none for no key.
std::string actsAs(int code);
