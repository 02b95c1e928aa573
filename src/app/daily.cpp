// The daily field's seed and the UTC dates it is named by.
#include "app/daily.h"

#include <cstdio>

namespace {

constexpr int64_t SecondsPerDay = 86400;

// Days since 1970-01-01 to the civil date, the proleptic Gregorian calendar counted in eras of 400
// years (146097 days), each starting on 1 March so that the leap day comes last.
void civilFromDays(int64_t days, int64_t& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

bool leapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

}  // namespace

uint32_t dailySeed(const std::string& date)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : date) h = (h ^ c) * 16777619u;
    // FNV-1a alone leaves dates one day apart close in their high bits; the finaliser spreads every bit.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

std::string utcDate(int64_t secondsSince1970)
{
    int64_t days = secondsSince1970 / SecondsPerDay;
    if (secondsSince1970 % SecondsPerDay < 0) --days;
    int64_t year = 0;
    int month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(year), month, day);
    return text;
}

bool isDate(const std::string& text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[static_cast<size_t>(i)] < '0' || text[static_cast<size_t>(i)] > '9') return false;
            parts[p] = parts[p] * 10 + (text[static_cast<size_t>(i)] - '0');
        }
    static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = parts[0], month = parts[1], day = parts[2];
    if (month < 1 || month > 12 || day < 1) return false;
    return day <= monthDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0);
}
