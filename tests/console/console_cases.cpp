// Reading the console's table of cases, and how a key acts as the table writes it.
#include "console_cases.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "battlefield/keys.h"
#include "console/keycodes.h"

namespace {

// The words of a line: plain words, or text in double quotes (which holds no double quote).
bool splitLine(const std::string& line, std::vector<std::string>& words)
{
    // Only spaces part the words, and a quote opens a text only at the start of a word. The quotes
    // themselves are dropped and the spaces between them kept: put 3 10 "a b" gives put, 3, 10 and
    // a b. An empty pair of quotes gives an empty word.
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            // On an unclosed quote the words found so far stay in the list, so a caller must look
            // at the result before using them.
            if (end == std::string::npos) return false;
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            const size_t end = line.find(' ', i);
            words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
            i = end == std::string::npos ? line.size() : end;
        }
    }
    return true;
}

// Base 0 lets the table write codes in decimal, hexadecimal or octal: 27, 0x1b and 033 are the
// same number. out is left alone when the word is refused.
bool number(const std::string& word, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 0);
    // The whole word must have been used up. An empty word would pass that test, as end then
    // points at its terminator, so it is refused separately.
    if (word.empty() || *end) return false;
    out = static_cast<int>(value);
    return true;
}

bool caseText(const std::vector<std::string>& w, CaseText& out)
{
    // The text is assigned only after both numbers have parsed; the comma then makes the whole
    // expression true.
    return w.size() == 4 && number(w[1], out.row) && number(w[2], out.column) && ((out.text = w[3]), true);
}

}  // namespace

// Reads the table line by line and appends to cases, which is not cleared first. The first bad
// line ends the reading with its path and number in error, and the cases read before it stay.
bool loadConsoleCases(const char* path, ConsoleCases& cases, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = std::string("cannot read ") + path;
        return false;
    }
    // The section that the lines below a heading belong to. It changes only after that heading's
    // case has been appended, so back() on the matching list always has an element.
    enum class In { Nothing, Write, Keys, Alert } in_ = In::Nothing;
    std::string line;
    std::vector<std::string> w;
    for (int number_ = 1; std::getline(in, line); ++number_) {
        // Returns false so that a caller can record the error and leave in one statement.
        auto bad = [&](const char* why) {
            error = std::string(path) + ":" + std::to_string(number_) + ": " + why;
            return false;
        };
        // getline leaves the carriage return of a CRLF line ending, which would otherwise become
        // part of the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!splitLine(line, w) || w.empty()) return bad("unclosed quote");
        const std::string& what = w[0];
        if (what == "write" && w.size() == 2) {
            cases.writes.push_back(WriteCase{w[1], {}, {}});
            in_ = In::Write;
        } else if (what == "put" && (in_ == In::Write || in_ == In::Alert)) {
            CaseText t;
            if (!caseText(w, t)) return bad("put ROW COLUMN \"TEXT\"");
            // put and see lines serve both kinds of section, so the current one decides which case
            // gets them.
            if (in_ == In::Write) cases.writes.back().puts.push_back(t);
            else cases.alerts.back().puts.push_back(t);
        } else if (what == "see" && (in_ == In::Write || in_ == In::Alert)) {
            CaseText t;
            if (!caseText(w, t)) return bad("see ROW COLUMN \"TEXT\"");
            if (in_ == In::Write) cases.writes.back().sees.push_back(t);
            else cases.alerts.back().sees.push_back(t);
        } else if (what == "keys" && w.size() == 2 && (w[1] == "waiting" || w[1] == "nodelay")) {
            cases.keySections.push_back(KeySection{w[1] == "nodelay", {}});
            in_ = In::Keys;
        } else if (what == "key" && in_ == In::Keys) {
            // Zeroed, so a plain key has no columns or rows; only a resize line fills them.
            KeyCase k{};
            if (w.size() != 4 || !number(w[2], k.code)) return bad("key NAME CODE ACTS");
            k.name = w[1];
            k.acts = w[3];
            cases.keySections.back().keys.push_back(k);
        } else if (what == "resize" && in_ == In::Keys) {
            KeyCase k{};
            if (w.size() != 3 || !number(w[1], k.columns) || !number(w[2], k.rows))
                return bad("resize COLUMNS ROWS");
            k.name = "resize";
            // A resize is kept among the keys, in the order of the table, but brings no key of its
            // own.
            k.code = NoKey;
            cases.keySections.back().keys.push_back(k);
        } else if (what == "alert" && w.size() == 4) {
            cases.alerts.push_back(AlertCase{w[1], w[2], w[3], {}, {}, {}, {}});
            in_ = In::Alert;
        } else if (what == "ignore" && in_ == In::Alert) {
            // Takes all the words after the first; a second ignore line in the same alert replaces
            // the list instead of adding to it.
            cases.alerts.back().ignore.assign(w.begin() + 1, w.end());
        } else if (what == "dismiss" && in_ == In::Alert && w.size() == 2) {
            cases.alerts.back().dismiss = w[1];
        } else {
            // Also reached by a known word in the wrong section or, for some, with the wrong
            // number of words, such as a key line before any keys heading.
            return bad("not a line of the table here");
        }
    }
    return true;
}

// Gives a key code in the table's notation, after the same translation the game's keys go through:
// a visible character as itself, any other byte as two hexadecimal digits. A byte of 0x41 gives A,
// 0x1b gives 1b, and a space gives 20, since it could not be seen in the table.
std::string actsAs(int code)
{
    // Checked before the code is narrowed to a byte, where it could no longer be told from a real
    // key.
    if (code == NoKey) return "none";
    uint8_t key = keyByte(code);
    translateKey(key);
    if (key > 0x20 && key < 0x7F) return std::string(1, static_cast<char>(key));
    // Two digits and the terminator: a byte never needs more than ff.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", key);
    return hex;
}
