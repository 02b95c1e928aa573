// Opening a file to read on POSIX (and in the web page's file system): the name's bytes are the name.
#include "system/read_file.h"

std::FILE* openFileToRead(const char* path) { return std::fopen(path, "rb"); }
