// The daily field's seed and dates, the checks of players' names and the log's escaping.
#include <gtest/gtest.h>

#include "app/daily.h"
#include "hall/names.h"

namespace {

// The exact values pin the function: a change to it would give players another field for the same
// date.
TEST(DailyField, SeedsOfDatesAreTheDocumentedOnesAndNeighboursUnrelated)
{
    // The values doc/hall.md gives, which any other implementation of the function must reproduce.
    EXPECT_EQ(dailySeed("2025-01-01"), 1218450831u);
    EXPECT_EQ(dailySeed("2025-01-02"), 1625296898u);
    EXPECT_EQ(dailySeed("2027-01-02"), 2031469050u);
    // Days in a row differ in about half their bits, not in a few low ones.
    int bits = 0;
    // 1735689600 is midnight UTC on 2025-01-01, so the 28 pairs run from 1 and 2 January to 28 and
    // 29 January.
    for (int day = 1; day <= 28; ++day) {
        const std::string a = utcDate((day - 1) * 86400 + 1735689600), b = utcDate(day * 86400 + 1735689600);
        bits += __builtin_popcount(dailySeed(a) ^ dailySeed(b));
    }
    // Unrelated 32-bit seeds differ in about 16 bits, or 448 over 28 pairs. The bounds, 336 and
    // 560, allow an average between 12 and 20.
    EXPECT_GT(bits, 28 * 12);
    EXPECT_LT(bits, 28 * 20);
}

// The moments sit on the edges of days. Second -1 belongs to the day before 1970, so the division
// must round down, not towards zero. 2000 has a 29 February and 2100 has none; the 2100 moment
// also needs more than 32 signed bits.
TEST(DailyField, UtcDatesOfMoments)
{
    const struct {
        int64_t seconds;
        const char* date;
    } cases[] = {
        {0, "1970-01-01"},          {86399, "1970-01-01"},      {86400, "1970-01-02"},
        {-1, "1969-12-31"},         {951782400, "2000-02-29"},  {951868800, "2000-03-01"},
        {1735689599, "2024-12-31"}, {1735689600, "2025-01-01"}, {4107542400, "2100-03-01"},
    };
    for (const auto& c : cases) EXPECT_EQ(utcDate(c.seconds), c.date) << c.seconds;
}

// Both the calendar and the form count: 1900 is no leap year though 2000 is, and a missing zero or
// a trailing space is refused.
TEST(DailyField, OnlyRealDatesAreDates)
{
    for (const char* good : {"2025-01-31", "2024-02-29", "2000-02-29", "1999-12-31"})
        EXPECT_TRUE(isDate(good)) << good;
    for (const char* bad : {"2025-02-29", "1900-02-29", "2025-13-01", "2025-00-10", "2025-04-31", "2025-1-01",
                            "2025-01-01 ", "20250101", "", "2025-01-0x", "'; DROP--"})
        EXPECT_FALSE(isDate(bad)) << bad;
}

// Length is counted in characters, not bytes: the 24 Å take 48 bytes in UTF-8 and still pass. A
// single hyphen, an apostrophe or a no-break space inside the name is accepted.
TEST(Names, PrintableNamesOfOneTo24CharactersAreTaken)
{
    for (const char* good : {"A", "Ann", "Zoë Ångström", "O'Brien", "Jean-Luc", "- x - y -", "名前", "x y",
                             "123456789012345678901234", "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ", "no\xc2\xa0space"}) {
        std::string why;
        EXPECT_TRUE(checkName(good, why)) << good << ": " << why;
    }
}

TEST(Names, EveryOtherNameIsRefusedWithItsReason)
{
    // The byte order mark's literal is split before "bom" because b is a hex digit and would be
    // read as part of the \xbf escape.
    const struct {
        std::string name;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"1234567890123456789012345", "longer than 24"},
        {"ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ", "longer than 24"},
        {"bell\a", "control"},
        {"tab\there", "control"},
        {"new\nline", "control"},
        {"del\x7f", "control"},
        {"c1\xc2\x85", "control"},
        {"right\xe2\x80\xaeto left", "invisible"},
        {"zero\xe2\x80\x8bwidth", "invisible"},
        {"\xef\xbb\xbf"
         "bom",
         "invisible"},
        {"tag\xf3\xa0\x80\x81", "invisible"},
        {"<b>bold</b>", "markup"},
        {"a>b", "markup"},
        {"&amp;", "'&', markup"},
        {"say \"hi\"", "'\"', markup"},
        {"`id`", "'`', markup"},
        {"x'); DROP TABLE games;--", "';', by which text tries SQL"},
        {"Ann' OR 1=1 --", "'--', by which text tries SQL"},
        {"a--", "'--'"},
        {"back\\slash", "'\\', by which text tries SQL"},
        {" lead", "begins with a space"},
        {"trail ", "ends with a space"},
        {"\xc2\xa0no-break", "begins with a space"},
        {"ideographic\xe3\x80\x80", "ends with a space"},
        {"bad\xff", "UTF-8"},
        {"over\xc0\xaflong", "UTF-8"},
        {"surrogate\xed\xa0\x80", "UTF-8"},
        {"cut\xe2\x80", "UTF-8"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(checkName(c.name, why)) << c.name;
        // Only a part of the reason is looked for, so its other words may change without breaking
        // the test.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
}

// A newline must not start a second log line, nor an escape byte reach a terminal. The backslash
// is escaped as well, so text that spells out an escape cannot pass for a real one. Non-ASCII text
// is escaped byte by byte, é becoming \xc3\xa9.
TEST(Log, TextFromOutsideIsEscaped)
{
    EXPECT_EQ(escapedForLog("GET /api"), "GET /api");
    EXPECT_EQ(escapedForLog("a\x1b[2Jb\n\"\\\xc3\xa9"), "a\\x1b[2Jb\\x0a\\x22\\x5c\\xc3\\xa9");
}

}  // namespace
