#include "foundation/JsonCoding.h"

#include <cmath>

namespace foundation::json {

std::string Path::text() const {
    if (!m_parent) return {};
    std::string prefix = m_parent->text();
    if (m_isIndex) return prefix + "[" + std::to_string(m_index) + "]";
    return prefix.empty() ? std::string(m_key) : prefix + "." + std::string(m_key);
}

void Path::drop(const DecodeError& error) const {
    if (!m_dropped) return;
    std::string here = text();
    std::erase_if(*m_dropped, [&here](const DroppedValue& inside) {
        return inside.path.size() > here.size() && inside.path.starts_with(here) &&
               (inside.path[here.size()] == '.' || inside.path[here.size()] == '[');
    });
    m_dropped->push_back(DroppedValue{std::move(here), error.description});
}

std::string typeMismatch(const Path& path, std::string_view expected) {
    const std::string text = path.text();
    const std::string where = text.empty() ? std::string("the top level") : "“" + text + "”";
    return "Expected " + std::string(expected) + " at " + where + ".";
}

std::expected<bool, DecodeError> Coder<bool>::decode(const Value& value, Coding, const Path& path) {
    if (!value.is_boolean()) return std::unexpected(DecodeError{typeMismatch(path, "a Boolean")});
    return value.get<bool>();
}

std::expected<double, DecodeError> Coder<double>::decode(const Value& value, Coding, const Path& path) {
    if (!value.is_number()) return std::unexpected(DecodeError{typeMismatch(path, "a number")});
    return value.get<double>();
}

std::expected<std::int64_t, DecodeError> decodeInteger(const Value& value, const Path& path,
                                                       std::int64_t min, std::int64_t max) {
    const auto outOfRange = [&] {
        return std::unexpected(DecodeError{"The number at “" + path.text() +
                                           "” does not fit the field."});
    };
    if (value.is_number_unsigned()) {
        const std::uint64_t number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(max)) return outOfRange();
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        const std::int64_t number = value.get<std::int64_t>();
        if (number < min || number > max) return outOfRange();
        return number;
    }
    if (value.is_number_float()) {
        // "3.0" is a whole number; "3.5" is not.
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::trunc(number) != number) {
            return std::unexpected(DecodeError{typeMismatch(path, "a whole number")});
        }
        if (number < static_cast<double>(min) || number >= static_cast<double>(max) + 1.0) return outOfRange();
        return static_cast<std::int64_t>(number);
    }
    return std::unexpected(DecodeError{typeMismatch(path, "a whole number")});
}

std::expected<std::string, DecodeError> Coder<std::string>::decode(const Value& value, Coding,
                                                                   const Path& path) {
    if (!value.is_string()) return std::unexpected(DecodeError{typeMismatch(path, "a string")});
    return value.get<std::string>();
}

Value Coder<Date>::encode(Date value, Coding coding) {
    if (coding == Coding::Session) return value.iso8601();
    return value.secondsSinceReferenceDate();
}

std::expected<Date, DecodeError> Coder<Date>::decode(const Value& value, Coding coding,
                                                     const Path& path) {
    if (coding == Coding::History) {
        if (!value.is_number()) return std::unexpected(DecodeError{typeMismatch(path, "a number of seconds")});
        return Date::fromSecondsSinceReferenceDate(value.get<double>());
    }
    if (!value.is_string()) return std::unexpected(DecodeError{typeMismatch(path, "a date text")});
    if (auto date = Date::fromIso8601(value.get_ref<const std::string&>())) return *date;
    return std::unexpected(DecodeError{"Expected date string to be ISO8601-formatted at “" +
                                       path.text() + "”."});
}

std::expected<Data, DecodeError> Coder<Data>::decode(const Value& value, Coding, const Path& path) {
    if (!value.is_string()) return std::unexpected(DecodeError{typeMismatch(path, "Base64 text")});
    if (auto bytes = base64Decode(value.get_ref<const std::string&>())) return Data{std::move(*bytes)};
    return std::unexpected(DecodeError{"Encountered Data at “" + path.text() +
                                       "” that is not valid Base64."});
}

std::expected<Uuid, DecodeError> Coder<Uuid>::decode(const Value& value, Coding, const Path& path) {
    if (!value.is_string()) return std::unexpected(DecodeError{typeMismatch(path, "a UUID text")});
    if (auto uuid = Uuid::fromString(value.get_ref<const std::string&>())) return *uuid;
    return std::unexpected(DecodeError{"Attempted to decode UUID from invalid UUID string at “" +
                                       path.text() + "”."});
}

const Path& ObjectReader::rootPath() {
    static const Path root;
    return root;
}

std::expected<ObjectReader, DecodeError> ObjectReader::open(const Value& value, Coding coding,
                                                            const Path& path) {
    if (!value.is_object()) return std::unexpected(DecodeError{typeMismatch(path, "an object")});
    return ObjectReader(value, coding, path);
}

bool ObjectReader::has(std::string_view key) const { return find(key) != nullptr; }

const Value* ObjectReader::find(std::string_view key) const {
    const auto it = m_object->find(key);
    if (it == m_object->end() || it->is_null()) return nullptr;
    return &*it;
}

ObjectWriter& ObjectWriter::merge(const Value& object) {
    if (!object.is_object()) return *this;
    for (const auto& [key, value] : object.items()) {
        if (!m_object.contains(key)) m_object[key] = value;
    }
    return *this;
}

}  // namespace foundation::json
