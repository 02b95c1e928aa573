// The score file's table of cases (scorefile/cases.h) on the POSIX body, in a directory of its own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "scorefile/cases.h"
#include "workdir.h"

namespace {

using namespace scorefile_cases;

// Runs the shared case tables on save.dat in the fixture's directory through two callbacks, one
// that makes a start and one that reads the file back. prepare first removes what the last case
// left, so that cases do not affect one another. held counts a directory as no file.
bool prepare(Start start, const Bytes& before)
{
    std::error_code ignored;
    std::filesystem::remove_all("save.dat", ignored);
    if (start == Start::File || start == Start::ReadOnly) WorkDirTest::writeBytes(before);
    // The mode changes after the write, because a read-only file could not be opened for writing.
    if (start == Start::ReadOnly) chmod("save.dat", 0444);
    if (start == Start::Directory) mkdir("save.dat", 0755);
    return true;
}

bool held(Bytes& bytes)
{
    if (!std::filesystem::is_regular_file("save.dat")) return false;
    bytes = WorkDirTest::readBytes();
    return true;
}

using ScoreFileTable = WorkDirTest;

TEST_F(ScoreFileTable, EveryCaseOnThePosixFile)
{
    const Outcome out = runCases({prepare, held});
    for (const std::string& failure : out.failures) ADD_FAILURE() << failure;
    EXPECT_EQ(out.passedOver, 0) << "the POSIX file has every start";
    EXPECT_EQ(out.run, static_cast<int>(storeCases.size() + loadCases.size()));
}

}  // namespace
