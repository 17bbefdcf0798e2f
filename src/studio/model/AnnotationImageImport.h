#pragma once

#include <filesystem>
#include <optional>

#include <QByteArray>

namespace studio {

// A vector picture (SVG, or a PDF's first page) drawn into PNG data whose longer side is
// exactly 2000 pixels (the shorter keeps the proportion, at least 1), RGBA with alpha. None when
// the file cannot be opened as a picture, has no positive size, or does not encode.
std::optional<QByteArray> rasterizedPNGData(const std::filesystem::path& file);

}  // namespace studio
