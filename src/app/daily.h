// The daily field: each UTC date's seed, the same for every player everywhere; one definition for the
// game (--daily), the hall of fame's server and, through the server, the page.
#pragma once

#include <cstdint>
#include <string>

// The seed of the field of the date "YYYY-MM-DD": a hash of those ten characters (32-bit FNV-1a, then
// the 32-bit finaliser of MurmurHash3), so that neighbouring days give unrelated fields. Any text
// gives a seed; only a date's is a daily field.
uint32_t dailySeed(const std::string& date);
// The UTC date "YYYY-MM-DD" of a moment given in seconds since 1970-01-01 00:00 UTC (the proleptic
// Gregorian calendar, years 0 to 9999). Plain arithmetic: no time zone, no clock.
std::string utcDate(int64_t secondsSince1970);
// True when text is a date "YYYY-MM-DD" that exists (leap days included).
bool isDate(const std::string& text);
