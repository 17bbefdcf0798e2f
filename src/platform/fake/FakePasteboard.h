#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Pasteboard.h"

namespace platform {

// A clipboard in memory that keeps every write, so tests can see what was put there and
// that a failed copy left it alone.
class FakePasteboard final : public Pasteboard {
public:
    void writeImage(const PasteboardImage& image) override { m_writes.push_back(image); }
    void writeText(const std::string& text) override { m_textWrites.push_back(text); }
    void writeFile(const std::filesystem::path& file) override { m_fileWrites.push_back(file); }
    void writeFiles(const std::vector<std::filesystem::path>& files) override { m_fileListWrites.push_back(files); }

    [[nodiscard]] const std::vector<PasteboardImage>& writes() const { return m_writes; }
    // The last picture put there (a later text write is in textWrites()).
    [[nodiscard]] std::optional<PasteboardImage> current() const {
        if (m_writes.empty()) return std::nullopt;
        return m_writes.back();
    }

    // Every plain text put there, oldest first.
    [[nodiscard]] const std::vector<std::string>& textWrites() const { return m_textWrites; }

    // Every file put there on its own, oldest first.
    [[nodiscard]] const std::vector<std::filesystem::path>& fileWrites() const { return m_fileWrites; }

    // Every list of files put there together, oldest first.
    [[nodiscard]] const std::vector<std::vector<std::filesystem::path>>& fileListWrites() const {
        return m_fileListWrites;
    }

private:
    std::vector<std::vector<std::filesystem::path>> m_fileListWrites;
    std::vector<PasteboardImage> m_writes;
    std::vector<std::filesystem::path> m_fileWrites;
    std::vector<std::string> m_textWrites;
};

}  // namespace platform
