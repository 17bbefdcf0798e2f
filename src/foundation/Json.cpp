#include "foundation/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace foundation::json {

namespace {

void writeString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += kHex[(c >> 4) & 0x0f];
                out += kHex[c & 0x0f];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

bool write(std::string& out, const Value& value, Coding coding, EncodeError& error) {
    switch (value.type()) {
    case Value::value_t::null: out += "null"; return true;
    case Value::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return true;
    case Value::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); return true;
    case Value::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return true;
    case Value::value_t::number_float: {
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            error.description = "A number that is not finite can't be written to a file.";
            return false;
        }
        out += formatDouble(number);
        return true;
    }
    case Value::value_t::string: writeString(out, value.get_ref<const std::string&>()); return true;
    case Value::value_t::array: {
        out += '[';
        bool first = true;
        for (const Value& element : value) {
            if (!first) out += ',';
            first = false;
            if (!write(out, element, coding, error)) return false;
        }
        out += ']';
        return true;
    }
    case Value::value_t::object: {
        std::vector<const std::pair<const std::string, Value>*> members;
        members.reserve(value.size());
        for (const auto& member : value.get_ref<const Value::object_t&>()) members.push_back(&member);
        if (coding == Coding::Session) {
            std::sort(members.begin(), members.end(),
                      [](const auto* a, const auto* b) { return a->first < b->first; });
        }
        out += '{';
        bool first = true;
        for (const auto* member : members) {
            if (!first) out += ',';
            first = false;
            writeString(out, member->first);
            out += ':';
            if (!write(out, member->second, coding, error)) return false;
        }
        out += '}';
        return true;
    }
    case Value::value_t::binary:
    case Value::value_t::discarded:
        error.description = "The record holds a value that can't be written as JSON.";
        return false;
    }
    return false;
}

}  // namespace

std::string formatDouble(double value) {
    char buffer[64];
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude <= 9007199254740992.0);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    return std::string(buffer, result.ptr);
}

bool sameContent(const Value& a, const Value& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a.items()) {
            const auto other = b.find(key);
            if (other == b.end() || !sameContent(value, *other)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!sameContent(a[i], b[i])) return false;
        }
        return true;
    }
    return a == b;
}

std::expected<std::string, EncodeError> serialize(const Value& value, Coding coding) {
    std::string out;
    EncodeError error;
    if (!write(out, value, coding, error)) return std::unexpected(error);
    return out;
}

std::expected<Value, DecodeError> parse(std::string_view text) {
    Value value = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return std::unexpected(DecodeError{"The data isn't valid JSON."});
    }
    return value;
}

}  // namespace foundation::json
