#pragma once

#include <optional>
#include <vector>

#include "platform/Pasteboard.h"

namespace platform {

// A clipboard in memory that keeps every write, so tests can see what was put there and
// that a failed copy left it alone.
class FakePasteboard final : public Pasteboard {
public:
    void writeImage(const PasteboardImage& image) override { m_writes.push_back(image); }

    [[nodiscard]] const std::vector<PasteboardImage>& writes() const { return m_writes; }
    // What the clipboard holds now.
    [[nodiscard]] std::optional<PasteboardImage> current() const {
        if (m_writes.empty()) return std::nullopt;
        return m_writes.back();
    }

private:
    std::vector<PasteboardImage> m_writes;
};

}  // namespace platform
