// The entry point on Windows: the command line in UTF-16, handed to the game as UTF-8 words
// (windows_command_line.h).
#include "app/entry.h"
#include "app/windows_command_line.h"

int main()
{
    int argc = 0;
    char** argv = utf8CommandLine(argc);
    return playCommandLine(argc, argv);
}
