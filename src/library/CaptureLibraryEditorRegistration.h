#pragma once

#include <filesystem>
#include <map>
#include <optional>

namespace library {

namespace fs = std::filesystem;

// Which files the screenshot editor and Studio windows show, so the Library never moves one of
// them to the Trash. Keys are standardized paths ("." and ".." resolved, links not followed);
// a count says how many windows show that file. Main thread only.
class EditorOpenFiles {
public:
    void registerFile(const fs::path& url);
    // Unregistering what isn't registered changes nothing.
    void unregisterFile(const fs::path& url);
    // True when a window shows this file, or a file inside this folder ("Rec 2" is not inside
    // "Rec": the match needs the "/").
    bool isOpenInEditor(const fs::path& url) const;
    int count(const fs::path& url) const;

private:
    std::map<std::string, int> m_counts;
};

// The one registry of the running program.
EditorOpenFiles& openEditorFiles();

// What one editor window holds in the registry: the window calls update() with its file when it
// comes on screen and when its file changes, and with none when it goes away. Holds at most one
// registration; destroying it takes that registration out.
class CaptureLibraryEditorRegistration {
public:
    explicit CaptureLibraryEditorRegistration(EditorOpenFiles& files = openEditorFiles())
        : m_files(files) {}
    ~CaptureLibraryEditorRegistration() { update(std::nullopt); }
    CaptureLibraryEditorRegistration(const CaptureLibraryEditorRegistration&) = delete;
    CaptureLibraryEditorRegistration& operator=(const CaptureLibraryEditorRegistration&) = delete;

    void update(const std::optional<fs::path>& url);
    const std::optional<fs::path>& registered() const { return m_registered; }

private:
    EditorOpenFiles& m_files;
    std::optional<fs::path> m_registered;
};

}  // namespace library
