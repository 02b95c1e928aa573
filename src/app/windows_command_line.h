// The command line as Windows keeps it, in UTF-16, as the UTF-8 words every program of the game reads.
#pragma once

// The program's words (argv[0] its name) in UTF-8, argc set to how many; kept for the whole run, since
// a program holds on to the words it was given (the file names).
char** utf8CommandLine(int& argc);
