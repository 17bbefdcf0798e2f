#pragma once

#include "platform/linux/PictureBackends.h"

namespace platform {

// PDF pages drawn with Poppler: the PDF module's table.
class PopplerPdfPages final : public PdfBackend {
public:
    [[nodiscard]] QImage firstPage(const std::filesystem::path& file, int longerSide) const override;
};

}  // namespace platform
