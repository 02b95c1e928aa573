// The settings file: its lines read, each setting by a table of names.
#include "app/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A setting: its name in the file, and how its value is taken (false, with why, for a value it does not
// know).
struct SettingRule {
    const char* name;
    bool (*take)(const std::string& value, Settings& settings, std::string& why);
};

bool takeLayout(const std::string& value, Settings& settings, std::string& why)
{
    const KeyLayout* layout = findLayout(value.c_str());
    if (!layout) {
        why = "layout must be " + std::string(layoutNames()) + ", not '" + value + "'";
        return false;
    }
    settings.layout = layout;
    return true;
}

bool takeLook(const std::string& value, Settings& settings, std::string& why)
{
    if (!findLook(value.c_str(), settings.look)) {
        why = "look must be " + std::string(lookNames()) + ", not '" + value + "'";
        return false;
    }
    return true;
}

const SettingRule settingRules[] = {
    {"layout", takeLayout},
    {"look", takeLook},
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words of a line, parted by spaces and tabs (a carriage return, as a Windows editor ends a line
// with, counts as a space).
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i == line.size()) return out;
        const size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        out.push_back(line.substr(start, i - start));
    }
}

// Takes one line; false, with why, for a bad one.
bool takeLine(const std::string& line, Settings& settings, std::string& why)
{
    const std::vector<std::string> w = words(line);
    if (w.empty() || w[0][0] == '#') return true;
    const SettingRule* rule = nullptr;
    for (const SettingRule& r : settingRules)
        if (w[0] == r.name) rule = &r;
    if (!rule) {
        why = "unknown setting '" + w[0] + "'";
        return false;
    }
    if (w.size() != 2) {
        why = w[0] + (w.size() < 2 ? " needs a value" : " takes one value");
        return false;
    }
    return rule->take(w[1], settings, why);
}

}  // namespace

void readSettings(const std::string& text, Settings& settings, std::vector<std::string>& complaints)
{
    size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string why;
        if (!takeLine(text.substr(start, end - start), settings, why))
            complaints.push_back("line " + std::to_string(number) + ": " + why);
        start = end + 1;
    }
}

void readSettingsFile(const std::string& path, Settings& settings, std::vector<std::string>& complaints)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (errno != ENOENT) complaints.push_back(std::string("cannot be read: ") + std::strerror(errno));
        return;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) complaints.push_back("cannot be read");
    else readSettings(text, settings, complaints);
}
