#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/Date.h"
#include "foundation/Json.h"
#include "foundation/Uuid.h"

// Keyed coding of records through json::Value. A record codes itself with two members:
//
//     void encode(json::ObjectWriter& out) const;
//     static std::expected<Record, json::DecodeError> decode(const json::ObjectReader& in);
//
// and everything else (numbers, strings, dates, Base64 data, enumerations, arrays, optionals,
// nested records) goes through Coder<T>. The reader keeps the first failure, so a decode reads
// every field in turn and ends with `in.finish(record)`.
//
// Stored records are read leniently, a value at a time: a value that can't be read as its field
// (a wrong type, an unknown case name, a record lacking a key it needs) counts as missing. An
// optional field or one with a default then takes its default, a record in a list is left out
// of the list, and only a required field fails its record. A decode given a list of dropped
// values names there each value it left out.

namespace foundation {

// Bytes stored as Base64 text.
struct Data {
    std::string bytes;
    bool operator==(const Data&) const = default;
};

}  // namespace foundation

namespace foundation::json {

// An enumeration stored by case name: specialise EnumNames with the table of cases.
//     template <> struct EnumNames<PreviewMediaKind> {
//         static constexpr std::array cases{std::pair{PreviewMediaKind::image, "image"}, ...};
//     };
template <typename E>
struct EnumNames;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::cases; };

template <NamedEnum E>
constexpr std::string_view enumName(E value) {
    for (const auto& [candidate, name] : EnumNames<E>::cases) {
        if (candidate == value) return name;
    }
    return {};
}

template <NamedEnum E>
constexpr std::optional<E> enumFromName(std::string_view name) {
    for (const auto& [candidate, caseName] : EnumNames<E>::cases) {
        if (caseName == name) return candidate;
    }
    return std::nullopt;
}

class ObjectReader;
class ObjectWriter;

// A value a lenient read left out, and why.
struct DroppedValue {
    std::string path;  // where it was: "clips[0].speed"
    std::string description;
    bool operator==(const DroppedValue&) const = default;
};

// Where a value sits in the file ("travel[3].kind"), spelled out only when a read fails, so a
// read that succeeds builds no text. A path below a top made with a list of dropped values
// notes there what is left out under it.
class Path {
public:
    Path() = default;
    // The top of a file whose reads note in `dropped` each value they leave out.
    explicit Path(std::vector<DroppedValue>& dropped) : m_dropped(&dropped) {}
    Path(const Path& parent, std::string_view key)
        : m_parent(&parent), m_key(key), m_dropped(parent.m_dropped) {}
    Path(const Path& parent, size_t index)
        : m_parent(&parent), m_index(index), m_isIndex(true), m_dropped(parent.m_dropped) {}
    std::string text() const;
    // Notes that the value here is left out; what was noted inside it goes with it.
    void drop(const DecodeError& error) const;

private:
    const Path* m_parent = nullptr;
    std::string_view m_key;
    size_t m_index = 0;
    bool m_isIndex = false;
    std::vector<DroppedValue>* m_dropped = nullptr;
};

template <typename T>
concept Record = requires(const T& record, ObjectWriter& out, const ObjectReader& in) {
    record.encode(out);
    { T::decode(in) } -> std::same_as<std::expected<T, DecodeError>>;
};

std::string typeMismatch(const Path& path, std::string_view expected);

template <typename T>
struct Coder;

template <>
struct Coder<bool> {
    static Value encode(bool value, Coding) { return value; }
    static std::expected<bool, DecodeError> decode(const Value& value, Coding, const Path& path);
};

template <>
struct Coder<double> {
    static Value encode(double value, Coding) { return value; }
    static std::expected<double, DecodeError> decode(const Value& value, Coding, const Path& path);
};

// Whole numbers must be integers in the type's range; a number with a fraction fails.
std::expected<std::int64_t, DecodeError> decodeInteger(const Value& value, const Path& path,
                                                       std::int64_t min, std::int64_t max);

template <std::integral T>
    requires(!std::same_as<T, bool>)
struct Coder<T> {
    static Value encode(T value, Coding) { return value; }
    static std::expected<T, DecodeError> decode(const Value& value, Coding, const Path& path) {
        constexpr std::int64_t kMax = sizeof(T) >= 8 ? std::numeric_limits<std::int64_t>::max()
                                                     : static_cast<std::int64_t>(std::numeric_limits<T>::max());
        auto number = decodeInteger(value, path, static_cast<std::int64_t>(std::numeric_limits<T>::min()), kMax);
        if (!number) return std::unexpected(number.error());
        return static_cast<T>(*number);
    }
};

template <>
struct Coder<std::string> {
    static Value encode(const std::string& value, Coding) { return value; }
    static std::expected<std::string, DecodeError> decode(const Value& value, Coding,
                                                          const Path& path);
};

// Session files hold ISO 8601 text, the history index seconds since 2001 as a number.
template <>
struct Coder<Date> {
    static Value encode(Date value, Coding coding);
    static std::expected<Date, DecodeError> decode(const Value& value, Coding coding,
                                                   const Path& path);
};

template <>
struct Coder<Data> {
    static Value encode(const Data& value, Coding) { return base64Encode(value.bytes); }
    static std::expected<Data, DecodeError> decode(const Value& value, Coding, const Path& path);
};

// The canonical upper-case text; lower-case text reads too.
template <>
struct Coder<Uuid> {
    static Value encode(const Uuid& value, Coding) { return value.toString(); }
    static std::expected<Uuid, DecodeError> decode(const Value& value, Coding, const Path& path);
};

// An unknown case name fails; a field with a default takes it (ObjectReader::value).
template <NamedEnum E>
struct Coder<E> {
    static Value encode(E value, Coding) { return std::string(enumName(value)); }
    static std::expected<E, DecodeError> decode(const Value& value, Coding coding, const Path& path) {
        auto name = Coder<std::string>::decode(value, coding, path);
        if (!name) return std::unexpected(name.error());
        if (auto parsed = enumFromName<E>(*name)) return *parsed;
        return std::unexpected(DecodeError{"Cannot initialize a value at “" + path.text() +
                                           "” from invalid text “" + *name + "”."});
    }
};

// A record that can't be read is left out of its list; any other element that can't be read
// (a number of a coordinate list) fails the list.
template <typename T>
struct Coder<std::vector<T>> {
    static Value encode(const std::vector<T>& values, Coding coding) {
        Value array = Value::array();
        for (const T& element : values) array.push_back(Coder<T>::encode(element, coding));
        return array;
    }
    static std::expected<std::vector<T>, DecodeError> decode(const Value& value, Coding coding,
                                                             const Path& path) {
        if (!value.is_array()) return std::unexpected(DecodeError{typeMismatch(path, "an array")});
        std::vector<T> out;
        out.reserve(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            const Path at(path, i);
            auto element = Coder<T>::decode(value[i], coding, at);
            if (!element) {
                if constexpr (!Record<T>) return std::unexpected(element.error());
                at.drop(element.error());
                continue;
            }
            out.push_back(std::move(*element));
        }
        return out;
    }
};

// Reads one JSON object's keys. The first failure is kept and later reads return defaults, so
// a record's decode reads its fields in order and ends with finish().
class ObjectReader {
public:
    // Fails when `value` is not an object.
    // `path` must outlive the reader.
    static std::expected<ObjectReader, DecodeError> open(const Value& value, Coding coding,
                                                         const Path& path = rootPath());
    static const Path& rootPath();

    Coding coding() const { return m_coding; }
    const Value& object() const { return *m_object; }
    // Where this object lies in the document, for the errors a record's own decode makes.
    const Path& path() const { return m_path; }
    // Present and not null.
    bool has(std::string_view key) const;

    // A missing or null key fails, as does a value that can't be read.
    template <typename T>
    T required(std::string_view key) const {
        const Value* value = find(key);
        if (!value) {
            fail("No value associated with key “" + Path(m_path, key).text() + "”.");
            return T{};
        }
        return decodeOr<T>(*value, key, T{});
    }

    // Never fails: a missing or null key gives nothing, and so does a value that can't be read,
    // which is noted as dropped.
    template <typename T>
    std::optional<T> optional(std::string_view key) const {
        const Value* value = find(key);
        if (!value || m_error) return std::nullopt;
        const Path at(m_path, key);
        auto decoded = Coder<T>::decode(*value, m_coding, at);
        if (!decoded) {
            at.drop(decoded.error());
            return std::nullopt;
        }
        return std::move(*decoded);
    }

    // Never fails: as optional(), with `fallback` for nothing.
    template <typename T>
    T value(std::string_view key, T fallback) const {
        auto read = optional<T>(key);
        return read ? std::move(*read) : std::move(fallback);
    }

    bool failed() const { return m_error.has_value(); }

    template <typename T>
    std::expected<T, DecodeError> finish(T record) const {
        if (m_error) return std::unexpected(*m_error);
        return record;
    }

private:
    ObjectReader(const Value& object, Coding coding, const Path& path)
        : m_object(&object), m_coding(coding), m_path(path) {}

    const Value* find(std::string_view key) const;
    void fail(std::string description) const { fail(DecodeError{std::move(description)}); }
    void fail(DecodeError error) const {
        if (!m_error) m_error = std::move(error);
    }

    template <typename T>
    T decodeOr(const Value& value, std::string_view key, T fallback) const {
        if (m_error) return fallback;
        auto decoded = Coder<T>::decode(value, m_coding, Path(m_path, key));
        if (!decoded) {
            fail(decoded.error());
            return fallback;
        }
        return std::move(*decoded);
    }

    const Value* m_object;
    Coding m_coding;
    const Path& m_path;
    mutable std::optional<DecodeError> m_error;
};

// Builds one JSON object in the order fields are set; the session coding sorts them on output.
class ObjectWriter {
public:
    explicit ObjectWriter(Coding coding) : m_coding(coding), m_object(Value::object()) {}

    Coding coding() const { return m_coding; }

    template <typename T>
    ObjectWriter& set(std::string_view key, const T& value) {
        m_object[std::string(key)] = Coder<T>::encode(value, m_coding);
        return *this;
    }
    ObjectWriter& set(std::string_view key, const char* value) {
        return set(key, std::string(value));
    }

    // An absent value leaves the key out; null is never written.
    template <typename T>
    ObjectWriter& setIfPresent(std::string_view key, const std::optional<T>& value) {
        if (value) set(key, *value);
        return *this;
    }

    // Copies keys of a value kept as it was read (fields this build does not know).
    ObjectWriter& merge(const Value& object);

    Value take() { return std::move(m_object); }

private:
    Coding m_coding;
    Value m_object;
};

template <Record T>
struct Coder<T> {
    static Value encode(const T& record, Coding coding) {
        ObjectWriter out(coding);
        record.encode(out);
        return out.take();
    }
    static std::expected<T, DecodeError> decode(const Value& value, Coding coding, const Path& path) {
        auto reader = ObjectReader::open(value, coding, path);
        if (!reader) return std::unexpected(reader.error());
        return T::decode(*reader);
    }
};

// A record's key list, written once and used by both directions:
//
//     constexpr std::tuple kFields{json::Field{"time", &Sample::time},
//                                  json::Field{"kind", &Sample::kind, json::Missing::keepsDefault},
//                                  json::Field{"artworkID", &Sample::artworkID}};
//     void Sample::encode(json::ObjectWriter& out) const { json::encodeFields(out, *this, kFields); }
//     ... decode(in) { return json::decodeFields<Sample>(in, kFields); }
//
// Keys are written in the table's order. A std::optional member is left out when empty and
// reads as nothing when missing or unreadable; any other member either must be present and
// readable (`required`) or keeps the value a default-constructed record holds (`keepsDefault`),
// also when it can't be read, unless that fails the record (`Unreadable::fails`: a kind that
// tells what the rest of the record means, where the default would say something else).
enum class Missing { fails, keepsDefault };
enum class Unreadable { keepsDefault, fails };

template <typename Record, typename T>
struct Field {
    std::string_view key;
    T Record::*member;
    Missing missing = Missing::fails;
    Unreadable unreadable = Unreadable::keepsDefault;
};

template <typename Record, typename T>
Field(std::string_view, T Record::*) -> Field<Record, T>;
template <typename Record, typename T>
Field(std::string_view, T Record::*, Missing) -> Field<Record, T>;
template <typename Record, typename T>
Field(std::string_view, T Record::*, Missing, Unreadable) -> Field<Record, T>;

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename Record, typename... T>
void encodeFields(ObjectWriter& out, const Record& record,
                  const std::tuple<Field<Record, T>...>& fields) {
    std::apply(
        [&](const auto&... field) {
            const auto encodeOne = [&](const auto& one) {
                const auto& value = record.*(one.member);
                if constexpr (IsOptional<std::decay_t<decltype(value)>>::value) {
                    out.setIfPresent(one.key, value);
                } else {
                    out.set(one.key, value);
                }
            };
            (encodeOne(field), ...);
        },
        fields);
}

template <typename Record, typename... T>
std::expected<Record, DecodeError> decodeFields(const ObjectReader& in,
                                                const std::tuple<Field<Record, T>...>& fields) {
    Record record{};
    std::apply(
        [&](const auto&... field) {
            const auto decodeOne = [&](const auto& one) {
                auto& value = record.*(one.member);
                using Member = std::decay_t<decltype(value)>;
                if constexpr (IsOptional<Member>::value) {
                    value = in.template optional<typename Member::value_type>(one.key);
                } else if (one.missing == Missing::keepsDefault &&
                           (one.unreadable == Unreadable::keepsDefault || !in.has(one.key))) {
                    value = in.template value<Member>(one.key, std::move(value));
                } else {
                    value = in.template required<Member>(one.key);
                }
            };
            (decodeOne(field), ...);
        },
        fields);
    return in.finish(std::move(record));
}

// Whole-file helpers: a record or an array of records to bytes and back.
template <typename T>
std::expected<std::string, EncodeError> encode(const T& value, Coding coding) {
    return serialize(Coder<T>::encode(value, coding), coding);
}

// With `dropped`, a decode that succeeds adds there the values it left out; one that fails
// adds nothing.
template <typename T>
std::expected<T, DecodeError> decode(std::string_view bytes, Coding coding,
                                     std::vector<DroppedValue>* dropped = nullptr) {
    auto tree = parse(bytes);
    if (!tree) return std::unexpected(tree.error());
    if (!dropped) return Coder<T>::decode(*tree, coding, ObjectReader::rootPath());
    const std::size_t before = dropped->size();
    const Path top(*dropped);
    auto decoded = Coder<T>::decode(*tree, coding, top);
    if (!decoded) dropped->resize(before);
    return decoded;
}

}  // namespace foundation::json
