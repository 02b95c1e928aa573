// The entry point where the command line already comes as the bytes the player typed (POSIX):
// in a UTF-8 locale those are UTF-8, and a file name is handed to the system as it came.
#include "app/entry.h"

int main(int argc, char** argv) { return playCommandLine(argc, argv); }
