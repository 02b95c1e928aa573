// quendrax-file-holder.exe FILE SHARING: holds FILE open to read, sharing it as SHARING says (none,
// read, read+write or read+write+delete), the way antivirus, backup and sync tools hold the files they
// look at, until its standard input ends. Says "holding" on standard output once the file is open;
// status 2 when it cannot open it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

struct Sharing {
    const char* name;
    DWORD mode;
};

const Sharing sharings[] = {
    {"none", 0},
    {"read", FILE_SHARE_READ},
    {"read+write", FILE_SHARE_READ | FILE_SHARE_WRITE},
    {"read+write+delete", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
};

}  // namespace

int main(int argc, char** argv)
{
    const Sharing* sharing = nullptr;
    for (const Sharing& s : sharings)
        if (argc == 3 && std::strcmp(argv[2], s.name) == 0) sharing = &s;
    if (!sharing) {
        std::fprintf(stderr, "usage: quendrax-file-holder FILE none|read|read+write|read+write+delete\n");
        return 2;
    }
    const HANDLE file = CreateFileA(argv[1], GENERIC_READ, sharing->mode, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "quendrax-file-holder: cannot open %s: error %lu\n", argv[1], GetLastError());
        return 2;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {}
    CloseHandle(file);
    return 0;
}
