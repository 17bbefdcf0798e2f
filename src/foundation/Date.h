#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A moment in time as seconds since 2001-01-01 00:00:00 UTC, the form the history index stores,
// so a date read from it and written back is the same number.
class Date {
public:
    constexpr Date() = default;
    static constexpr Date fromSecondsSinceReferenceDate(double seconds) { return Date(seconds); }
    static constexpr Date fromUnixSeconds(double seconds) { return Date(seconds - kUnixToReference); }
    static Date now();

    constexpr double secondsSinceReferenceDate() const { return m_seconds; }
    constexpr double unixSeconds() const { return m_seconds + kUnixToReference; }
    constexpr Date addingSeconds(double seconds) const { return Date(m_seconds + seconds); }

    // "2025-03-05T13:07:09Z": UTC, whole seconds (the fraction is dropped, rounding down).
    std::string iso8601() const;
    // Reads the internet date-time form: "2025-03-05T13:07:09Z" or with an offset such as
    // "+01:00". Fractional seconds, lower-case separators and other forms give nothing.
    static std::optional<Date> fromIso8601(std::string_view text);

    // The date in the user's time zone laid out with strftime-like fields: yyyy MM dd HH mm ss
    // (e.g. "yyyy-MM-dd-HH-mm-ss"); text in single quotes is copied as it stands.
    std::string formattedLocal(std::string_view pattern) const;

    constexpr auto operator<=>(const Date&) const = default;

    static constexpr double kUnixToReference = 978'307'200.0;

private:
    constexpr explicit Date(double seconds) : m_seconds(seconds) {}
    double m_seconds = 0;
};

}  // namespace foundation
