#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace foundation::json {

// The tree every stored record is coded through. Keys keep their insertion order; the
// serializer decides the order they are written in.
using Value = nlohmann::ordered_json;

// The two ways the program writes JSON records.
enum class Coding {
    // Recording session files: keys sorted, dates as ISO 8601 text in UTC with whole seconds.
    Session,
    // The screenshot history index: keys in declaration order, dates as seconds since
    // 2001-01-01 00:00:00 UTC written as JSON numbers.
    History,
};

struct EncodeError {
    std::string description;
};

struct DecodeError {
    std::string description;
};

// Compact text, one line, "/" written as "\/", other control characters escaped, non-ASCII
// text as UTF-8. A fractional number is the shortest text that reads back as the same double
// ("0.1", "12" for 12.0, "1e-05"); a non-finite one makes the encode fail.
[[nodiscard]] std::expected<std::string, EncodeError> serialize(const Value& value, Coding coding);

// Equal content, whatever order an object's keys were read in; numbers compare by value
// (1 equals 1.0).
bool sameContent(const Value& a, const Value& b);

// Parses JSON text. Malformed text, trailing garbage or invalid UTF-8 fail.
[[nodiscard]] std::expected<Value, DecodeError> parse(std::string_view text);

// The shortest text that reads back as the same double, written the way the stored files
// have always had it: plain decimals from 1e-4 up to 2^53, exponent form outside.
std::string formatDouble(double value);

}  // namespace foundation::json
