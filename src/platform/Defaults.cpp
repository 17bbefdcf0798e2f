#include "platform/Defaults.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <system_error>


#include "foundation/AtomicFile.h"
#include "foundation/Base64.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

namespace platform {

namespace fs = std::filesystem;
namespace json = foundation::json;

namespace {

constexpr std::string_view kDataKey = "$data";

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Truncates toward zero; values beyond the range saturate instead of overflowing.
std::int64_t truncatedInteger(double number) {
    if (std::isnan(number)) return 0;
    constexpr double kLimit = 9223372036854775807.0;  // 2^63, the first double past the range
    if (number >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (number <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
}

std::optional<double> numberOf(const Defaults::Value& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number()) return value.get<double>();
    return std::nullopt;
}

// A value the file can hold and read back: it serializes (no non-finite number) and parses
// again (no invalid UTF-8 in a text). Anything else would make the whole file unreadable at
// the next start, and the other settings would be copied aside with it.
bool isStorable(const Defaults::Value& value) {
    auto text = json::serialize(value, json::Coding::Session);
    return text && json::parse(*text).has_value();
}

}  // namespace

Defaults::Defaults(QObject* parent) : QObject(parent) {}

Defaults::Defaults(fs::path file, QObject* parent) : QObject(parent), m_file(std::move(file)) {
    load();
}

Defaults::~Defaults() = default;

fs::path Defaults::standardFile() {
    return foundation::locations().configHome / "kestrelcapture" / "settings.json";
}

std::optional<Defaults::Value> Defaults::object(std::string_view key) const {
    if (auto stored = m_stored.find(key); stored != m_stored.end()) return stored->second;
    if (auto registered = m_registered.find(key); registered != m_registered.end()) {
        return registered->second;
    }
    return std::nullopt;
}

bool Defaults::hasStoredValue(std::string_view key) const { return m_stored.contains(key); }

void Defaults::set(std::string_view key, Value value) {
    if (value.is_null()) {
        remove(key);
        return;
    }
    if (!isStorable(value)) {
        foundation::log::notice("Setting “" + std::string(key) +
                                "” not stored: its value can't be written to the settings file.");
        return;
    }
    auto existing = m_stored.find(key);
    if (existing != m_stored.end()) {
        if (existing->second == value) return;
        existing->second = std::move(value);
    } else {
        m_stored.emplace(std::string(key), std::move(value));
    }
    persist();
    emit changed(QString::fromStdString(std::string(key)));
}

void Defaults::setDouble(std::string_view key, double value) {
    if (!std::isfinite(value)) {
        foundation::log::notice("Setting “" + std::string(key) +
                                "” not stored: a number that is not finite.");
        return;
    }
    set(key, Value(value));
}

void Defaults::setData(std::string_view key, const foundation::Data& value) {
    Value wrapped = Value::object();
    wrapped[std::string(kDataKey)] = foundation::base64Encode(value.bytes);
    set(key, std::move(wrapped));
}

void Defaults::remove(std::string_view key) {
    auto existing = m_stored.find(key);
    if (existing == m_stored.end()) return;
    m_stored.erase(existing);
    persist();
    emit changed(QString::fromStdString(std::string(key)));
}

void Defaults::registerDefaults(const std::map<std::string, Value>& defaults) {
    for (const auto& [key, value] : defaults) m_registered.insert_or_assign(key, value);
}

bool Defaults::boolValue(std::string_view key) const {
    auto value = object(key);
    if (!value) return false;
    if (auto number = numberOf(*value)) return *number != 0.0;
    if (value->is_string()) {
        const std::string text = lowered(trimmed(value->get_ref<const std::string&>()));
        return text == "yes" || text == "true" || text == "1";
    }
    return false;
}

std::int64_t Defaults::integer(std::string_view key) const {
    auto value = object(key);
    if (!value) return 0;
    if (value->is_number_integer()) return value->get<std::int64_t>();
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(number);
    }
    if (auto number = numberOf(*value)) return truncatedInteger(*number);
    if (value->is_string()) {
        const std::string_view text = trimmed(value->get_ref<const std::string&>());
        std::int64_t parsed = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error == std::errc() && end == text.data() + text.size()) return parsed;
    }
    return 0;
}

double Defaults::doubleValue(std::string_view key) const {
    auto value = object(key);
    if (!value) return 0;
    if (auto number = numberOf(*value)) return *number;
    if (value->is_string()) {
        const std::string_view text = trimmed(value->get_ref<const std::string&>());
        double parsed = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error == std::errc() && end == text.data() + text.size() && std::isfinite(parsed)) {
            return parsed;
        }
    }
    return 0;
}

std::optional<std::string> Defaults::string(std::string_view key) const {
    auto value = object(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number_integer()) return std::to_string(value->get<std::int64_t>());
    if (value->is_number_unsigned()) return std::to_string(value->get<std::uint64_t>());
    if (value->is_number_float()) return json::formatDouble(value->get<double>());
    return std::nullopt;
}

std::optional<foundation::Data> Defaults::data(std::string_view key) const {
    auto value = object(key);
    if (!value || !value->is_object() || value->size() != 1) return std::nullopt;
    auto text = value->find(kDataKey);
    if (text == value->end() || !text->is_string()) return std::nullopt;
    auto bytes = foundation::base64Decode(text->get_ref<const std::string&>());
    if (!bytes) return std::nullopt;
    return foundation::Data{std::move(*bytes)};
}

void Defaults::load() {
    std::error_code error;
    if (!fs::exists(*m_file, error)) return;

    const std::string name = "“" + m_file->filename().string() + "”";
    auto bytes = foundation::readFile(*m_file);
    if (!bytes) {
        foundation::log::notice("Settings couldn't be read, using defaults: " +
                                bytes.error().description);
        m_loadProblem = name + " couldn't be read: " + bytes.error().description;
        return;
    }
    auto tree = json::parse(*bytes);
    if (tree && tree->is_object()) {
        for (auto& [key, value] : tree->items()) {
            if (!value.is_null()) m_stored.insert_or_assign(key, value);
        }
        return;
    }

    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    const fs::path aside =
        m_file->parent_path() / ("settings-unreadable-" + std::to_string(seconds) + ".json");
    auto copied = foundation::copyAside(*m_file, aside);
    m_loadProblem = name + (tree ? " holds no settings. " : " isn't valid JSON. ") +
                    (copied ? "The old file is kept as “" + aside.filename().string() + "” in " +
                                  foundation::homeAbbreviated(aside.parent_path()) + "."
                            : "Copying the old file aside failed: " + copied.error().description);
    foundation::log::notice(
        "Settings file “" + m_file->string() + "” is not a settings object; starting with defaults" +
        (copied ? ", the old file is kept as “" + aside.filename().string() + "”."
                : ". Copying it aside failed: " + copied.error().description));
}

void Defaults::persist() {
    if (!m_file) return;
    Value tree = Value::object();
    for (const auto& [key, value] : m_stored) tree[key] = value;
    auto text = json::serialize(tree, json::Coding::Session);
    if (!text) {
        foundation::log::notice("Settings not saved: " + text.error().description);
        return;
    }
    std::error_code error;
    fs::create_directories(m_file->parent_path(), error);
    if (error) {
        foundation::log::notice("Settings not saved: " +
                                foundation::fileError(error, m_file->parent_path()).description);
        return;
    }
    if (auto written = foundation::writeFileAtomically(*m_file, *text); !written) {
        foundation::log::notice("Settings not saved: " + written.error().description);
    }
}

}  // namespace platform
