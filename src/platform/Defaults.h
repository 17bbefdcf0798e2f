#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;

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
// starts with defaults. The file may be edited while the program runs: it is read again when
// it changes on disk (see watchFile) and before every change made here, so an edit is taken up
// and never overwritten (an edit that can't be read is ignored, and copied aside before the file is next
// written). Without a file it lives in memory (tests). Main thread only.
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
    // Why the latest change couldn't be written to the file, as a sentence for the user naming
    // the file and the cause; nothing once a write succeeds. The changes stay in use for the
    // run either way.
    const std::optional<std::string>& saveProblem() const { return m_saveProblem; }

    // Reads the file again when it was changed by someone else since it was last read or
    // written here: the values it holds replace the stored ones, and changed() is emitted for
    // every key that differs. Runs before every change made here, and when the file changes
    // once watchFile() was called; callable any time.
    void reloadFromDisk();
    // From now on the file is read again as soon as it changes on disk (the program's store
    // does this; a store only written through this object needs not). Nothing without a file.
    void watchFile();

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
    // After the file was read again because it changed on disk, with the keys it changed (each
    // has had its changed() already). What the program applies once (the look, the shortcut)
    // is applied again on it.
    void changedOnDisk(const QStringList& keys);
    // A change couldn't be written to the file, with saveProblem()'s sentence. Emitted for the
    // first failure only, and again after a write has succeeded since.
    void saveFailed(const QString& problem);

private:
    using Stored = std::map<std::string, Value, std::less<>>;

    void load();
    void persist();
    // Logs a read of `key` from a thread other than the one the store lives on.
    void checkThread(std::string_view key) const;
    // Logs a write that failed (`code`: its errno, 0 when none) and keeps the sentence for
    // the user; the first failure since the last good write is told through saveFailed.
    void notSaved(int code, const std::string& description);
    // The settings the text holds, or nothing when it is no settings object.
    static std::optional<Stored> parseStored(const std::string& text);

    std::optional<std::filesystem::path> m_file;
    // The file's bytes as last read or written here; none while there is no file.
    std::optional<std::string> m_lastContents;
    // The file on disk was changed into something unreadable: it is copied aside before the
    // next write replaces it.
    bool m_unreadableOnDisk = false;
    QFileSystemWatcher* m_watcher = nullptr;
    Stored m_stored;
    std::map<std::string, Value, std::less<>> m_registered;
    std::optional<std::string> m_loadProblem;
    std::optional<std::string> m_saveProblem;
};

}  // namespace platform
