/*
 * Converts between broken-down local date-times and fractional Julian day numbers. DaysFromCivil
 * and CivilFromDays map proleptic Gregorian dates to and from a whole-day count where 1970-01-01
 * is zero. The public functions add or strip kUnixEpochJulianDay and carry the time of day as
 * milliseconds. LocalJulianDayNow breaks the clock down in the local time zone first, so its
 * result carries the zone's offset, as julianday('now','localtime') does.
 */
#include "catalog/DatabaseUtils.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace quendra {
namespace {

constexpr double kUnixEpochJulianDay = 2440587.5; // 1970-01-01 00:00
constexpr std::int64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so January and February belong to the previous year and a leap day
    // falls at the end of that year. Example 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306,
    // doe 135080, and 4*146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil. It writes the date into the three out parameters, again counting years
// from March until the final month <= 2 correction.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

} // namespace

double JulianDayFromLocal(const LocalDateTime& t) {
    const std::int64_t days =
        DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
    // Time of day in milliseconds, divided by kMsPerDay to give the fraction added to the whole
    // days.
    const double ms = ((t.hour * 60.0 + t.minute) * 60.0 + t.second) * 1000.0 + t.millisecond;
    return kUnixEpochJulianDay + static_cast<double>(days) + ms / kMsPerDay;
}

LocalDateTime LocalFromJulianDay(double julianDay) {
    // llround keeps a value that double arithmetic puts a hair below a whole millisecond from
    // losing that millisecond.
    const auto totalMs =
        static_cast<std::int64_t>(std::llround((julianDay - kUnixEpochJulianDay) * kMsPerDay));
    std::int64_t days = totalMs / kMsPerDay;
    std::int64_t ms = totalMs % kMsPerDay;
    // Integer division truncates toward zero, so times before the epoch need a borrow. Example:
    // 2440587.0 gives totalMs -43200000, days 0 and ms -43200000, which become day -1 at 43200000
    // ms, that is 1969-12-31 12:00.
    if (ms < 0) {
        ms += kMsPerDay;
        --days;
    }
    LocalDateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(ms / 3'600'000);
    t.minute = static_cast<int>(ms / 60'000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

double LocalJulianDayNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto sinceEpoch = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // Whole seconds go to localtime_r. The milliseconds are taken from the same reading, so the
    // two parts agree.
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    LocalDateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.millisecond = static_cast<int>(sinceEpoch % 1000);
    return JulianDayFromLocal(t);
}

} // namespace quendra
