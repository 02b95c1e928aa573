// The record file in a web page: there is none; the page takes the recording from memory.
#include "system/record_file.h"

bool openRecordFile(const char*, const char*, size_t, std::string& why)
{
    why = "no files in a web page";
    return false;
}
void beginRecordFile() {}
void appendRecordFile(const char*, size_t) {}
void endRecordFile() {}
void catchEndingSignals(void (*)()) {}
