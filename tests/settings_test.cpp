// The settings file: a table of good and bad lines, each bad one named by its number and passed over,
// and the file that is not there, or cannot be read.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "workdir.h"

namespace {

// Feeds texts to readSettings and files to readSettingsFile, and checks the layout, the look and
// the complaints that come out. Each row of the table pairs a text with the state it should leave,
// starting from fresh settings, so a row stands alone. The file test passes one Settings through
// three reads: no file, a file with a bad line, and a folder.
struct SettingsCase {
    const char* name;
    const char* text;
    const char* layout;  // the layout the text leaves set, nullptr for none
    std::vector<std::string> complaints;
    SoldierLook look = SoldierLook::Unchosen;  // the look the text leaves chosen
};

TEST(SettingsFile, GoodLinesSetAndBadLinesAreNamedByNumberAndPassedOver)
{
    const SettingsCase cases[] = {
        {"empty", "", nullptr, {}},
        {"one setting", "layout azerty\n", "azerty", {}},
        {"no newline at the end", "layout dvorak", "dvorak", {}},
        {"spaces, tabs and a Windows line end", "  layout\t colemak  \r\n", "colemak", {}},
        {"blank lines and comments", "\n# my keyboard\n   \nlayout qwertz\n", "qwertz", {}},
        {"the later line wins", "layout azerty\nlayout qwerty\n", "qwerty", {}},
        {"an unknown layout",
         "layout bepo\n",
         nullptr,
         {"line 1: layout must be qwerty|azerty|qwertz|dvorak|colemak, not 'bepo'"}},
        {"names are as written",
         "layout AZERTY\nLayout azerty\n",
         nullptr,
         {"line 1: layout must be qwerty|azerty|qwertz|dvorak|colemak, not 'AZERTY'",
          "line 2: unknown setting 'Layout'"}},
        {"no value", "layout\n", nullptr, {"line 1: layout needs a value"}},
        {"two values", "layout azerty dvorak\n", nullptr, {"line 1: layout takes one value"}},
        {"an unknown setting", "colours off\n", nullptr, {"line 1: unknown setting 'colours'"}},
        {"the look", "look shapes\n", nullptr, {}, SoldierLook::Shapes},
        {"the look and the layout, the later look winning",
         "look shapes\nlayout azerty\nlook colour\n",
         "azerty",
         {},
         SoldierLook::Colour},
        {"an unknown look, and the British spelling only",
         "look shapes\nlook color\nlook\n",
         nullptr,
         {"line 2: look must be colour|shapes, not 'color'", "line 3: look needs a value"},
         SoldierLook::Shapes},
        {"a bad line keeps the good ones around it",
         "layout dvorak\nspeed 2\n\nlayout\nlayout nope\n",
         "dvorak",
         {"line 2: unknown setting 'speed'", "line 4: layout needs a value",
          "line 5: layout must be qwerty|azerty|qwertz|dvorak|colemak, not 'nope'"}},
    };
    for (const SettingsCase& c : cases) {
        Settings settings;
        std::vector<std::string> complaints;
        readSettings(c.text, settings, complaints);
        // A null layout becomes an empty string on both sides, since the name cannot be read
        // through a null pointer.
        EXPECT_EQ(settings.layout ? std::string(settings.layout->name) : "", c.layout ? c.layout : "")
            << c.name;
        EXPECT_EQ(complaints, c.complaints) << c.name;
        EXPECT_EQ(settings.look, c.look) << c.name;
    }
}

struct SettingsFiles : WorkDirTest {};

TEST_F(SettingsFiles, AMissingFileSaysNothingAndAnUnreadableOneIsSaid)
{
    Settings settings;
    std::vector<std::string> complaints;
    readSettingsFile("no-such-file", settings, complaints);
    EXPECT_EQ(settings.layout, nullptr);
    EXPECT_TRUE(complaints.empty());

    // The temporary stream is destroyed at the end of the statement, which writes and closes the
    // file before it is read.
    std::ofstream("settings") << "layout azerty\nbad\n";
    readSettingsFile("settings", settings, complaints);
    ASSERT_NE(settings.layout, nullptr);
    EXPECT_STREQ(settings.layout->name, "azerty");
    EXPECT_EQ(complaints, std::vector<std::string>{"line 2: unknown setting 'bad'"});

    // The bad line's complaint is dropped so that the count of one below belongs to the folder.
    complaints.clear();
    ASSERT_EQ(mkdir("folder", 0755), 0);
    readSettingsFile("folder", settings, complaints);
    ASSERT_EQ(complaints.size(), 1u);
    // Searching from position 0 alone makes this a test of the beginning; the rest of the message
    // is left open.
    EXPECT_EQ(complaints[0].rfind("cannot be read", 0), 0u) << complaints[0];
}

}  // namespace
