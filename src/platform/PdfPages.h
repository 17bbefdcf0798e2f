#pragma once

#include <filesystem>

#include <QImage>

namespace platform {

// The first page of a PDF document, drawn with antialiased shapes and text so that its longer
// side is `longerSide` pixels (RGBA8888), transparent where the page has nothing. Null when the file is not a readable, unlocked PDF
// or PDF support is not installed (the reason is logged).
[[nodiscard]] QImage renderFirstPdfPage(const std::filesystem::path& file, int longerSide);

}  // namespace platform
