// The command line from GetCommandLineW and CommandLineToArgvW. The C runtime's own argv holds it in
// the ANSI code page, where a name outside it (Cyrillic on a Western European Windows) arrives as
// question marks.
#include "app/windows_command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t* word)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, word, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, word, -1, &out[0], length, nullptr, nullptr);
    out.pop_back();  // the terminating null, which the string keeps itself
    return out;
}

}  // namespace

char** utf8CommandLine(int& argc)
{
    static std::vector<std::string> words;
    static std::vector<char*> argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        for (int i = 0; i < count; ++i) words.push_back(utf8(wide[i]));
        LocalFree(wide);
    } else {
        words.push_back("quendrax");
    }
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    argc = static_cast<int>(words.size());
    return argv.data();
}
