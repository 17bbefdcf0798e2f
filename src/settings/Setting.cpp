#include "settings/Setting.h"

#include <utility>

namespace settings {

bool read(const platform::Defaults& defaults, const BoolSetting& setting) {
    const std::optional<foundation::json::Value> stored = defaults.object(setting.key);
    if (!stored) return setting.fallback;
    switch (setting.accepts) {
        case StoredBool::convertible: return defaults.boolValue(setting.key);
        case StoredBool::booleanOnly: return stored->is_boolean() ? stored->get<bool>() : setting.fallback;
    }
    return setting.fallback;
}

std::int64_t read(const platform::Defaults& defaults, const IntegerSetting& setting) {
    return defaults.object(setting.key) ? defaults.integer(setting.key) : setting.fallback;
}

double read(const platform::Defaults& defaults, const DoubleSetting& setting) {
    return defaults.object(setting.key) ? defaults.doubleValue(setting.key) : setting.fallback;
}

std::optional<std::string> read(const platform::Defaults& defaults, const TextSetting& setting) {
    return defaults.string(setting.key);
}

std::optional<foundation::json::Value> read(const platform::Defaults& defaults,
                                            const JsonSetting& setting) {
    return defaults.object(setting.key);
}

std::optional<foundation::Data> read(const platform::Defaults& defaults, const DataSetting& setting) {
    return defaults.data(setting.key);
}

void write(platform::Defaults& defaults, const BoolSetting& setting, bool value) {
    defaults.setBool(setting.key, value);
}

void write(platform::Defaults& defaults, const IntegerSetting& setting, std::int64_t value) {
    defaults.setInteger(setting.key, value);
}

void write(platform::Defaults& defaults, const DoubleSetting& setting, double value) {
    defaults.setDouble(setting.key, value);
}

void write(platform::Defaults& defaults, const TextSetting& setting, const std::string& value) {
    defaults.setString(setting.key, value);
}

void write(platform::Defaults& defaults, const JsonSetting& setting, foundation::json::Value value) {
    defaults.set(setting.key, std::move(value));
}

void write(platform::Defaults& defaults, const DataSetting& setting, const foundation::Data& value) {
    defaults.setData(setting.key, value);
}

}  // namespace settings
