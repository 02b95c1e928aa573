// The entry point on Windows: the command line as Windows keeps it, in UTF-16, turned into UTF-8 words.
// The C runtime's own argv holds them in the ANSI code page, where a name outside it (Cyrillic on a
// Western European Windows) arrives as question marks.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "app/entry.h"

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

int main()
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // Kept for the whole run: the game holds on to the words it was given (the file names).
    static std::vector<std::string> words;
    static std::vector<char*> argv;
    if (wide) {
        for (int i = 0; i < count; ++i) words.push_back(utf8(wide[i]));
        LocalFree(wide);
    } else {
        words.push_back("quendrax");
    }
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    return playCommandLine(static_cast<int>(words.size()), argv.data());
}
