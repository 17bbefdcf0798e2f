#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace foundation {

namespace fs = std::filesystem;

// A path with "." and ".." resolved lexically and no trailing separator (the root stays "/").
// Nothing is resolved on disk: symbolic links are not followed. Two files are the same
// capture when their standardized paths are equal.
fs::path standardized(const fs::path& path);

// True when `path`, standardized, lies strictly inside `folder`, standardized, as path text.
bool isInside(const fs::path& path, const fs::path& folder);

// Makes `folder` and every missing folder above it with mode 0700, so what the program keeps
// there is the user's alone. Existing folders are left as they are.
std::error_code createPrivateFolders(const fs::path& folder);

// Whether what the program makes at `path` is the user's alone: everything in the storage
// root, and the root itself. Every maker of files and folders asks here, so a recording or a
// capture is private from the moment it is made, whatever the umask.
bool isPrivateLocation(const fs::path& path);
// The permissions a new file at `path` gets: 0600 in a private location, else 0644.
fs::perms newFileMode(const fs::path& path);
// Makes `folder` and every missing folder above it: 0700 in a private location, elsewhere as
// the umask has it. Existing folders are left as they are.
std::error_code createFolders(const fs::path& folder);
// Makes the one new folder `folder` (its parent exists) with the same permissions; "file
// exists" when anything is there already.
std::error_code createFolder(const fs::path& folder);

// Where the program keeps and finds things. One place, so tests point all of it at a
// temporary folder with setLocationsForTesting().
struct Locations {
    fs::path dataHome;     // $XDG_DATA_HOME, else ~/.local/share
    fs::path configHome;   // $XDG_CONFIG_HOME, else ~/.config
    fs::path picturesDir;  // the XDG pictures folder, else ~/Pictures
    fs::path tempDir;      // $TMPDIR, else /tmp
    fs::path runtimeDir;   // $XDG_RUNTIME_DIR, else tempDir
};

// The locations in effect: read from the environment on first use unless a test set them.
const Locations& locations();
void setLocationsForTesting(Locations locations);
// The locations the environment names now, read afresh (locations() caches its first read).
Locations locationsFromEnvironment();

// The folder of the program's own files (wallpapers, music, models): "resources" beside the
// folder the program runs from, so a build that moved keeps finding its own, else the folder
// the build made them in. Tests point it elsewhere with setResourceFolder(), before any reader
// runs.
const fs::path& resourceFolder();
void setResourceFolder(fs::path folder);
// How the program stores the path of a file it may ship: one inside resourceFolder() by its
// name alone, which is looked up again wherever the program is now; any other by its path.
std::string storedFilePath(const fs::path& file);

enum class BuildVariant { Release, Dev, Fresh };
BuildVariant buildVariant();
// The application identifier: "com.quorvian.kestrelcapture", with ".dev" or ".fresh" for
// those builds.
const char* bundleIdentifier();
bool isFreshBuild();
bool isDevBuild();

// A path in the user's home written from "~" ("~/.local/share/Zephyrsnap"), as the user knows it
// and shorter; any other path as it is.
std::string homeAbbreviated(const fs::path& path);

// The storage root: "Zephyrsnap", "Zephyrsnap Dev" or "Zephyrsnap Fresh" under the data home.
// Computed on each use and never created here.
fs::path storageRoot();

}  // namespace foundation
