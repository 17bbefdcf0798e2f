#include "foundation/Paths.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <cerrno>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

#if (defined(KC_BUILD_VARIANT_release) + defined(KC_BUILD_VARIANT_dev) + \
     defined(KC_BUILD_VARIANT_fresh)) != 1
#error "Build with exactly one of KC_BUILD_VARIANT_release, _dev or _fresh defined"
#endif

#if defined(KC_BUILD_VARIANT_dev)
constexpr BuildVariant kBuildVariant = BuildVariant::Dev;
#elif defined(KC_BUILD_VARIANT_fresh)
constexpr BuildVariant kBuildVariant = BuildVariant::Fresh;
#else
constexpr BuildVariant kBuildVariant = BuildVariant::Release;
#endif

// An absolute path from the environment. Relative values are ignored, as the XDG base
// directory rules ask, so a stray "XDG_DATA_HOME=data" can't scatter files under the
// working directory.
std::optional<fs::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    fs::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

fs::path homeFolder() {
    if (auto home = absoluteFromEnvironment("HOME")) return *home;
    // No usable $HOME (a service started without one): ask the password database.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return fs::path(found->pw_dir);
    }
    return fs::path("/");
}

// The value of one assignment in user-dirs.dirs: `"…"` with backslash escapes, or bare text.
std::string unquotedValue(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (text.empty() || text.front() != '"') {
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
            text.remove_suffix(1);
        }
        return std::string(text);
    }
    std::string value;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') break;
        if (c == '\\' && i + 1 < text.size()) {
            value += text[++i];
            continue;
        }
        value += c;
    }
    return value;
}

// The pictures folder named by XDG_PICTURES_DIR in user-dirs.dirs: "$HOME/…" or an absolute
// path. The last assignment wins, as it would when the file is sourced by a shell.
std::optional<fs::path> picturesFolderFromUserDirs(const fs::path& configHome, const fs::path& home) {
    std::ifstream file(configHome / "user-dirs.dirs");
    if (!file) return std::nullopt;
    constexpr std::string_view kKey = "XDG_PICTURES_DIR";
    std::optional<fs::path> found;
    std::string line;
    while (std::getline(file, line)) {
        std::string_view text(line);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        if (!text.starts_with(kKey)) continue;
        text.remove_prefix(kKey.size());
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        if (!text.starts_with('=')) continue;
        text.remove_prefix(1);

        const std::string value = unquotedValue(text);
        constexpr std::string_view kHome = "$HOME";
        if (value == kHome) {
            found = home;
        } else if (value.starts_with(std::string(kHome) + "/")) {
            found = home / value.substr(kHome.size() + 1);
        } else if (!value.empty() && value.front() == '/') {
            found = fs::path(value);
        }
    }
    return found;
}

std::mutex& locationsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Guarded by locationsMutex() while it is replaced; the object itself lives for the whole run,
// so a reference handed out by locations() stays valid.
Locations& storedLocations() {
    static Locations stored = locationsFromEnvironment();
    return stored;
}

}  // namespace

fs::path standardized(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    std::string text = normal.native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return fs::path(std::move(text));
}

bool isInside(const fs::path& path, const fs::path& folder) {
    const fs::path inner = standardized(path);
    const fs::path outer = standardized(folder);
    if (outer.empty()) return false;
    auto innerPart = inner.begin();
    for (const auto& outerPart : outer) {
        if (innerPart == inner.end() || *innerPart != outerPart) return false;
        ++innerPart;
    }
    // Strictly inside: at least one more component than the folder itself.
    return innerPart != inner.end();
}

std::error_code createPrivateFolders(const fs::path& folder) {
    fs::path made;
    for (const auto& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return std::error_code(errno, std::generic_category());
    }
    std::error_code error;
    if (!fs::is_directory(folder, error)) return error ? error : std::make_error_code(std::errc::not_a_directory);
    return {};
}

bool isPrivateLocation(const fs::path& path) {
    const fs::path root = storageRoot();
    return standardized(path) == standardized(root) || isInside(path, root);
}

fs::perms newFileMode(const fs::path& path) {
    using fs::perms;
    return isPrivateLocation(path) ? perms::owner_read | perms::owner_write
                                   : perms::owner_read | perms::owner_write | perms::group_read |
                                         perms::others_read;
}

std::error_code createFolder(const fs::path& folder) {
    const bool isPrivate = isPrivateLocation(folder);
    if (::mkdir(folder.c_str(), isPrivate ? 0700 : 0777) != 0) {
        return std::error_code(errno, std::generic_category());
    }
    // Exact whatever the umask: it could take the owner's own bits too.
    if (isPrivate) ::chmod(folder.c_str(), 0700);
    return {};
}

std::error_code createFolders(const fs::path& folder) {
    fs::path made;
    for (const auto& part : folder) {
        made /= part;
        const std::error_code error = createFolder(made);
        if (!error || error == std::errc::file_exists) continue;
        return error;
    }
    std::error_code error;
    if (!fs::is_directory(folder, error)) return error ? error : std::make_error_code(std::errc::not_a_directory);
    return {};
}

Locations locationsFromEnvironment() {
    const fs::path home = homeFolder();
    Locations result;
    result.dataHome = absoluteFromEnvironment("XDG_DATA_HOME").value_or(home / ".local/share");
    result.configHome = absoluteFromEnvironment("XDG_CONFIG_HOME").value_or(home / ".config");
    result.picturesDir =
        picturesFolderFromUserDirs(result.configHome, home).value_or(home / "Pictures");
    result.tempDir = absoluteFromEnvironment("TMPDIR").value_or(fs::path("/tmp"));
    result.runtimeDir = absoluteFromEnvironment("XDG_RUNTIME_DIR").value_or(result.tempDir);
    return result;
}

const Locations& locations() {
    std::lock_guard lock(locationsMutex());
    return storedLocations();
}

void setLocationsForTesting(Locations locations) {
    std::lock_guard lock(locationsMutex());
    storedLocations() = std::move(locations);
}

namespace {

fs::path& resourceFolderSetting() {
    static fs::path folder = [] {
        std::error_code error;
        const fs::path program = fs::read_symlink("/proc/self/exe", error);
        if (!error) {
            const fs::path beside = program.parent_path().parent_path() / "resources";
            if (fs::is_directory(beside, error)) return beside;
        }
        return fs::path(KC_RESOURCES_DIR);
    }();
    return folder;
}

}  // namespace

const fs::path& resourceFolder() { return resourceFolderSetting(); }

void setResourceFolder(fs::path folder) { resourceFolderSetting() = std::move(folder); }

std::string storedFilePath(const fs::path& file) {
    if (isInside(file, resourceFolder())) return file.filename().string();
    return file.string();
}

BuildVariant buildVariant() {
    return kBuildVariant;
}

const char* bundleIdentifier() {
    switch (kBuildVariant) {
    case BuildVariant::Dev:
        return "com.quorvian.kestrelcapture.dev";
    case BuildVariant::Fresh:
        return "com.quorvian.kestrelcapture.fresh";
    case BuildVariant::Release:
        break;
    }
    return "com.quorvian.kestrelcapture";
}

bool isFreshBuild() {
    return std::string_view(bundleIdentifier()).ends_with(".fresh");
}

bool isDevBuild() {
    return std::string_view(bundleIdentifier()).ends_with(".dev");
}

std::string homeAbbreviated(const fs::path& path) {
    const std::string home = homeFolder().string();
    const std::string text = path.string();
    if (home.size() > 1 && text.starts_with(home + "/")) return "~" + text.substr(home.size());
    return text;
}

fs::path storageRoot() {
    switch (buildVariant()) {
    case BuildVariant::Dev:
        return locations().dataHome / "Zephyrsnap Dev";
    case BuildVariant::Fresh:
        return locations().dataHome / "Zephyrsnap Fresh";
    case BuildVariant::Release:
        break;
    }
    return locations().dataHome / "Zephyrsnap";
}

}  // namespace foundation
