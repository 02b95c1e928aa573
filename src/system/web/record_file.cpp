// The record file in a web page: there is none; the page takes the recording from memory.
#include "system/record_file.h"

bool openRecordFile(const char*, const char*, RecordFileFound&, std::string& why)
{
    why = "no files in a web page";
    return false;
}
bool probeRecordFile(const char*, size_t, std::string& why)
{
    why = "no files in a web page";
    return false;
}
void beginRecordFile() {}
void appendRecordFile(const char*, size_t) {}
int endRecordFile() { return 0; }
std::string recordFileErrorText(int) { return "no files in a web page"; }
void closeRecordFile() {}
void catchEndingSignals(void (*)()) {}
