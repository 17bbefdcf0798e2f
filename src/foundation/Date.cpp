#include "foundation/Date.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace foundation {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
constexpr long long daysFromCivil(long long year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

constexpr bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool readDigits(std::string_view text, size_t at, size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

Date Date::now() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return fromUnixSeconds(std::chrono::duration<double>(sinceEpoch).count());
}

std::string Date::iso8601() const {
    const std::time_t seconds = static_cast<std::time_t>(std::floor(unixSeconds()));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::optional<Date> Date::fromIso8601(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss followed by Z or ±HH:mm
    int year, month, day, hour, minute, second;
    if (text.size() < 20 || !readDigits(text, 0, 4, year) || text[4] != '-' ||
        !readDigits(text, 5, 2, month) || text[7] != '-' || !readDigits(text, 8, 2, day) ||
        text[10] != 'T' || !readDigits(text, 11, 2, hour) || text[13] != ':' ||
        !readDigits(text, 14, 2, minute) || text[16] != ':' || !readDigits(text, 17, 2, second)) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    int offsetSeconds = 0;
    const std::string_view zone = text.substr(19);
    if (zone == "Z") {
        offsetSeconds = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        int offsetHours, offsetMinutes;
        if (!readDigits(zone, 1, 2, offsetHours) || !readDigits(zone, 4, 2, offsetMinutes) ||
            offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const double unixTime = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second) -
                        offsetSeconds;
    return fromUnixSeconds(unixTime);
}

std::string Date::formattedLocal(std::string_view pattern) const {
    const std::time_t seconds = static_cast<std::time_t>(std::floor(unixSeconds()));
    std::tm local{};
    localtime_r(&seconds, &local);
    std::string out;
    char field[16];
    for (size_t i = 0; i < pattern.size();) {
        const std::string_view rest = pattern.substr(i);
        auto put = [&](const char* format, int value, size_t width) {
            std::snprintf(field, sizeof field, format, value);
            out += field;
            i += width;
        };
        if (rest.starts_with("yyyy")) put("%04d", local.tm_year + 1900, 4);
        else if (rest.starts_with("MM")) put("%02d", local.tm_mon + 1, 2);
        else if (rest.starts_with("dd")) put("%02d", local.tm_mday, 2);
        else if (rest.starts_with("HH")) put("%02d", local.tm_hour, 2);
        else if (rest.starts_with("mm")) put("%02d", local.tm_min, 2);
        else if (rest.starts_with("ss")) put("%02d", local.tm_sec, 2);
        else if (rest.front() == '\'') {
            const size_t close = pattern.find('\'', i + 1);
            const size_t end = close == std::string_view::npos ? pattern.size() : close;
            out += pattern.substr(i + 1, end - i - 1);
            i = end == pattern.size() ? end : end + 1;
        } else {
            out += rest.front();
            ++i;
        }
    }
    return out;
}

}  // namespace foundation
