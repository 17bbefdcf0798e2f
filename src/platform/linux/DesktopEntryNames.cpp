#include "platform/linux/DesktopEntryNames.h"

#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

struct Entry {
    std::string name;
    std::string startupClass;
    bool shown = true;  // Hidden=true: the entry was deleted by the user
};

// The [Desktop Entry] group's Name (the untranslated one), StartupWMClass and Hidden.
Entry readEntry(const fs::path& file) {
    std::ifstream input(file);
    Entry entry;
    bool inMainGroup = false;
    for (std::string line; std::getline(input, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        std::string value = line.substr(equals + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        if (key == "Name") {
            entry.name = value;
        } else if (key == "StartupWMClass") {
            entry.startupClass = value;
        } else if (key == "Hidden") {
            entry.shown = value != "true";
        }
    }
    return entry;
}

struct Index {
    std::map<std::string, std::string> byClass;  // lowered StartupWMClass → Name
    std::map<std::string, std::string> byID;     // lowered ID → Name
};

std::vector<fs::path> applicationFolders() {
    std::vector<fs::path> folders;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        folders.emplace_back(folder.toStdString());
    }
    return folders;
}

// The folders with their modification times: a changed one means entries came or went.
using Stamp = std::vector<std::pair<fs::path, fs::file_time_type>>;
Stamp stampOf(const std::vector<fs::path>& folders) {
    Stamp stamp;
    for (const fs::path& folder : folders) {
        std::error_code error;
        stamp.emplace_back(folder, fs::last_write_time(folder, error));
    }
    return stamp;
}

Index readIndex(const std::vector<fs::path>& folders) {
    Index index;
    std::set<std::string> seen;
    for (const fs::path& folder : folders) {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(
                 folder, fs::directory_options::skip_permission_denied, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().extension() != ".desktop") continue;
            // An entry in a subfolder has the folder in its ID: "kde/konsole.desktop" is
            // "kde-konsole".
            std::string id = it->path().lexically_relative(folder).replace_extension().string();
            std::ranges::replace(id, '/', '-');
            id = lowered(std::move(id));
            if (!seen.insert(id).second) continue;  // an earlier folder's entry of that ID holds
            const Entry entry = readEntry(it->path());
            if (!entry.shown || entry.name.empty()) continue;
            index.byID.emplace(id, entry.name);
            if (!entry.startupClass.empty())
                index.byClass.emplace(lowered(entry.startupClass), entry.name);
        }
    }
    return index;
}

}  // namespace

std::string desktopEntryName(const std::vector<std::string>& desktopIDs,
                             const std::vector<std::string>& windowClasses) {
    static std::mutex mutex;
    static Stamp stamp;
    static std::optional<Index> index;

    const std::vector<fs::path> folders = applicationFolders();
    std::lock_guard lock(mutex);
    if (auto now = stampOf(folders); !index || now != stamp) {
        index = readIndex(folders);
        stamp = std::move(now);
    }
    const auto lookUp = [](const std::map<std::string, std::string>& names,
                           const std::vector<std::string>& keys) -> const std::string* {
        for (const std::string& key : keys) {
            if (key.empty()) continue;
            if (const auto found = names.find(lowered(key)); found != names.end())
                return &found->second;
        }
        return nullptr;
    };
    for (const auto& [names, keys] :
         {std::pair{&index->byID, &desktopIDs}, std::pair{&index->byClass, &windowClasses},
          std::pair{&index->byID, &windowClasses}}) {
        if (const std::string* name = lookUp(*names, *keys)) return *name;
    }
    return {};
}

}  // namespace platform
