#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>
#include <QString>

#include "foundation/JsonCoding.h"

namespace platform {

// The user's settings, with the semantics the program's settings code relies on: a value
// stored under a key wins over a registered default, registered defaults are never written
// (they live only for this run), and the typed readers convert the way the settings code
// expects (a missing or unconvertible value reads as false, 0 or nothing).
//
// Values are JSON values; bytes (`foundation::Data`) are stored as {"$data": "<Base64>"} so
// they read back as bytes. Structured settings are stored as JSON-encoded bytes under one key.
//
// With a file, the whole store is one JSON object written atomically after every change; a
// file that can't be read is copied aside ("settings-unreadable-<time>.json") and the program
// starts with defaults. Without a file it lives in memory (tests). Main thread only.
class Defaults : public QObject {
    Q_OBJECT

public:
    using Value = foundation::json::Value;

    // In memory only.
    explicit Defaults(QObject* parent = nullptr);
    // Backed by `file` (its folder is created on the first write).
    explicit Defaults(std::filesystem::path file, QObject* parent = nullptr);
    ~Defaults() override;

    // "$XDG_CONFIG_HOME/kestrelcapture/settings.json".
    static std::filesystem::path standardFile();

    // The stored value, else the registered default, else nothing.
    std::optional<Value> object(std::string_view key) const;
    // Only what is stored, ignoring registered defaults.
    bool hasStoredValue(std::string_view key) const;

    // Null removes the key. A value the file couldn't read back (a non-finite number, a text
    // that is not UTF-8) is refused and logged, so one bad value can't lose the whole file.
    void set(std::string_view key, Value value);
    void setBool(std::string_view key, bool value) { set(key, Value(value)); }
    void setInteger(std::string_view key, std::int64_t value) { set(key, Value(value)); }
    void setDouble(std::string_view key, double value);  // a non-finite value is not stored
    void setString(std::string_view key, const std::string& value) { set(key, Value(value)); }
    void setData(std::string_view key, const foundation::Data& value);
    void remove(std::string_view key);

    // Why the settings file was left unread at load, as a sentence for the user naming the
    // cause and where the old file is kept; nothing when it read (or there was none).
    const std::optional<std::string>& loadProblem() const { return m_loadProblem; }

    // Adds to the registered defaults (a key registered again takes the new value).
    void registerDefaults(const std::map<std::string, Value>& defaults);

    // true for true, a non-zero number, or the text "YES"/"true"/"1" (any case); else false.
    bool boolValue(std::string_view key) const;
    // A number (truncated toward zero), true as 1, or a text that is a whole number; else 0.
    std::int64_t integer(std::string_view key) const;
    // A number, true as 1, or a text that is a number; else 0.
    double doubleValue(std::string_view key) const;
    // A text, or a number written as text; else nothing.
    std::optional<std::string> string(std::string_view key) const;
    // Bytes, else nothing.
    std::optional<foundation::Data> data(std::string_view key) const;

signals:
    // After every change of a stored value (not for registered defaults, nor for setting the
    // value already stored), with its key.
    void changed(const QString& key);

private:
    void load();
    void persist();

    std::optional<std::filesystem::path> m_file;
    std::map<std::string, Value, std::less<>> m_stored;
    std::map<std::string, Value, std::less<>> m_registered;
    std::optional<std::string> m_loadProblem;
};

}  // namespace platform
