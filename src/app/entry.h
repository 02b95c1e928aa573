// Between a system's entry point and the game: the command line's words, in UTF-8.
#pragma once

// Plays (or watches) the game that argv[1, argc) asks for and gives the program's exit status; argv
// stays valid for as long as the program runs.
int playCommandLine(int argc, char** argv);
