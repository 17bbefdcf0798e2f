#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "foundation/JsonCoding.h"
#include "platform/Defaults.h"

namespace settings {

// The kinds of entries in the settings table (Settings.h): each names its key in the settings
// file and what an absent or unreadable value reads as. Read and write them with read()/write()
// below, never with a spelled key.

// Which stored values a Boolean setting accepts.
enum class StoredBool {
    convertible,  // true/false, a number (non-zero is true), or "YES"/"true"/"1" text
    booleanOnly,  // only true/false; anything else reads as the default
};

struct BoolSetting {
    std::string_view key;
    bool fallback;
    StoredBool accepts = StoredBool::convertible;
};

// A whole number (a stored number truncated toward zero, or a text that is one).
struct IntegerSetting {
    std::string_view key;
    std::int64_t fallback;
};

// A number (a stored number, or a text that is one).
struct DoubleSetting {
    std::string_view key;
    double fallback;
};

// A text (or a number written as text); absent reads as nothing.
struct TextSetting {
    std::string_view key;
};

// An enumeration stored by case name; absent, or a text that names no case, reads as `fallback`.
template <foundation::json::NamedEnum E>
struct ChoiceSetting {
    std::string_view key;
    E fallback;
};

// A JSON value kept in the file as it is (an object of records); absent reads as nothing and the
// owner of the record decides what that means.
struct JsonSetting {
    std::string_view key;
};

// Bytes (a JSON-encoded record, a window frame), Base64 in the file; absent reads as nothing.
struct DataSetting {
    std::string_view key;
};

bool read(const platform::Defaults& defaults, const BoolSetting& setting);
std::int64_t read(const platform::Defaults& defaults, const IntegerSetting& setting);
double read(const platform::Defaults& defaults, const DoubleSetting& setting);
std::optional<std::string> read(const platform::Defaults& defaults, const TextSetting& setting);
std::optional<foundation::json::Value> read(const platform::Defaults& defaults,
                                            const JsonSetting& setting);
std::optional<foundation::Data> read(const platform::Defaults& defaults, const DataSetting& setting);

template <foundation::json::NamedEnum E>
E read(const platform::Defaults& defaults, const ChoiceSetting<E>& setting) {
    const std::optional<std::string> text = defaults.string(setting.key);
    if (!text) return setting.fallback;
    return foundation::json::enumFromName<E>(*text).value_or(setting.fallback);
}

void write(platform::Defaults& defaults, const BoolSetting& setting, bool value);
void write(platform::Defaults& defaults, const IntegerSetting& setting, std::int64_t value);
void write(platform::Defaults& defaults, const DoubleSetting& setting, double value);
void write(platform::Defaults& defaults, const TextSetting& setting, const std::string& value);
void write(platform::Defaults& defaults, const JsonSetting& setting, foundation::json::Value value);
void write(platform::Defaults& defaults, const DataSetting& setting, const foundation::Data& value);

template <foundation::json::NamedEnum E>
void write(platform::Defaults& defaults, const ChoiceSetting<E>& setting, E value) {
    defaults.setString(setting.key, std::string(foundation::json::enumName(value)));
}

// Any entry of the table.
template <typename S>
concept Setting = requires(const S& setting) {
    { setting.key } -> std::convertible_to<std::string_view>;
};

// Removes the stored value, so the setting reads as its default again.
template <Setting S>
void remove(platform::Defaults& defaults, const S& setting) {
    defaults.remove(setting.key);
}

// Whether a value is stored (whatever it holds).
template <Setting S>
bool isStored(const platform::Defaults& defaults, const S& setting) {
    return defaults.hasStoredValue(setting.key);
}

// Whether the key of Defaults::changed is this setting's.
template <Setting S>
bool isKey(const QString& changedKey, const S& setting) {
    return changedKey == QLatin1String(setting.key.data(), static_cast<qsizetype>(setting.key.size()));
}

}  // namespace settings
