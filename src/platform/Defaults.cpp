#include "platform/Defaults.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include <QFileSystemWatcher>
#include <QThread>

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

void Defaults::checkThread(std::string_view key) const {
    // The map changes on this thread (a change here, the file read again): a read from another
    // races with it. Logged, so a worker that reads a setting is found.
    if (QThread::currentThread() != thread()) {
        foundation::log::notice("The setting \"" + std::string(key) + "\" was read off the settings' thread.");
    }
}

std::optional<Defaults::Value> Defaults::object(std::string_view key) const {
    checkThread(key);
    if (auto stored = m_stored.find(key); stored != m_stored.end()) return stored->second;
    if (auto registered = m_registered.find(key); registered != m_registered.end()) {
        return registered->second;
    }
    return std::nullopt;
}

bool Defaults::hasStoredValue(std::string_view key) const {
    checkThread(key);
    return m_stored.contains(key);
}

void Defaults::set(std::string_view key, Value value) {
    // An edit made on disk meanwhile is taken up first, so this write keeps it.
    reloadFromDisk();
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
    reloadFromDisk();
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

namespace {

// Seconds since 1970, for the names of files kept aside.
std::string secondsNow() {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count());
}

}  // namespace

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
    m_lastContents = *bytes;
    auto tree = json::parse(*bytes);
    if (auto stored = parseStored(*bytes)) {
        m_stored = std::move(*stored);
        return;
    }

    const fs::path aside = m_file->parent_path() / ("settings-unreadable-" + secondsNow() + ".json");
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

std::optional<Defaults::Stored> Defaults::parseStored(const std::string& text) {
    auto tree = json::parse(text);
    if (!tree || !tree->is_object()) return std::nullopt;
    Stored stored;
    for (auto& [key, value] : tree->items()) {
        if (!value.is_null()) stored.insert_or_assign(key, value);
    }
    return stored;
}

void Defaults::reloadFromDisk() {
    if (!m_file) return;
    // A file gone or unreadable for now changes nothing: the settings in use stay.
    auto bytes = foundation::readFile(*m_file);
    if (!bytes || (m_lastContents && *bytes == *m_lastContents)) return;
    auto stored = parseStored(*bytes);
    if (!stored) {
        if (!m_unreadableOnDisk) {
            foundation::log::notice("Settings file “" + m_file->string() +
                                    "” was changed into something that is not a settings object; the "
                                    "settings in use stay, and the file is kept aside before it is next written.");
        }
        m_unreadableOnDisk = true;
        return;
    }
    m_unreadableOnDisk = false;
    m_lastContents = std::move(*bytes);
    std::vector<std::string> changedKeys;
    for (const auto& [key, value] : *stored) {
        const auto old = m_stored.find(key);
        if (old == m_stored.end() || old->second != value) changedKeys.push_back(key);
    }
    for (const auto& [key, value] : m_stored) {
        if (!stored->contains(key)) changedKeys.push_back(key);
    }
    m_stored = std::move(*stored);
    if (changedKeys.empty()) return;
    QStringList keys;
    for (const std::string& key : changedKeys) {
        keys.push_back(QString::fromStdString(key));
        emit changed(keys.back());
    }
    emit changedOnDisk(keys);
}

// The file and its folder are watched: an editor may replace the file rather than write it,
// and the folder may not exist before the first write.
void Defaults::watchFile() {
    if (!m_file) return;
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        const auto changedOnDisk = [this] {
            reloadFromDisk();
            // A file replaced by rename is a new file: watch it again.
            watchFile();
        };
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changedOnDisk);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changedOnDisk);
    }
    const QString folder = QString::fromStdString(m_file->parent_path().string());
    const QString file = QString::fromStdString(m_file->string());
    std::error_code error;
    if (!m_watcher->directories().contains(folder) && fs::is_directory(m_file->parent_path(), error)) {
        m_watcher->addPath(folder);
    }
    if (!m_watcher->files().contains(file) && fs::exists(*m_file, error)) m_watcher->addPath(file);
}

void Defaults::persist() {
    if (!m_file) return;
    Value tree = Value::object();
    for (const auto& [key, value] : m_stored) tree[key] = value;
    auto text = json::serialize(tree, json::Coding::Session);
    if (!text) {
        notSaved(0, text.error().description);
        return;
    }
    std::error_code error;
    fs::create_directories(m_file->parent_path(), error);
    if (error) {
        notSaved(error.value(), foundation::fileError(error, m_file->parent_path()).description);
        return;
    }
    if (m_unreadableOnDisk) {
        // What was edited in is kept, even if it can't be read.
        const fs::path aside = m_file->parent_path() / ("settings-unreadable-" + secondsNow() + ".json");
        if (auto copied = foundation::copyAside(*m_file, aside); !copied) {
            notSaved(copied.error().code, "the unreadable file couldn't be kept aside: " + copied.error().description);
            return;
        }
        foundation::log::notice("The unreadable settings file is kept as “" + aside.filename().string() + "”.");
        m_unreadableOnDisk = false;
    }
    if (auto written = foundation::writeFileAtomically(*m_file, *text); !written) {
        notSaved(written.error().code, written.error().description);
        return;
    }
    m_saveProblem.reset();
    m_lastContents = std::move(*text);
    // The folder or the file may have been made just now.
    if (m_watcher) watchFile();
}

void Defaults::notSaved(int code, const std::string& description) {
    foundation::log::notice("Settings not saved: " + description);
    const bool untold = !m_saveProblem;
    const std::string cause = code != 0 ? std::generic_category().message(code) : description;
    m_saveProblem = "Couldn't write “" + m_file->filename().string() + "” in " +
                    foundation::homeAbbreviated(m_file->parent_path()) + ": " + cause +
                    ". Changes apply until Kestrel Capture quits.";
    if (untold) emit saveFailed(QString::fromStdString(*m_saveProblem));
}

}  // namespace platform
