#pragma once

#include <QFont>
#include <optional>

#include "annotation/engine/TextMeasurer.h"

namespace annotation {

// The font of a text record at size max(fontSize, 1) in page units (laid out at 72 dots per
// inch, so a point is a page unit). `pro` uses the interface font (Inter when installed, else
// the system font); `compact` the narrow Nimbus Sans Narrow and `rounded` the rounded Quicksand,
// both installed with the program, each the interface font where it is missing. Qt fonts have
// no optical size, so `opticalSize` only documents the caller's intent (the text editor passes
// the record's own size while it asks for a zoomed font).
QFont annoFont(const TextProps& props, std::optional<double> opticalSize = std::nullopt);
// Whether the family draws in a face of its own here (`pro` always does); one that would only
// repeat the interface font is not offered.
bool hasOwnFace(AnnoFontFamily family);

// Lays out text with QTextLayout and outlines glyphs with QRawFont. Needs a QGuiApplication.
class QtTextMeasurer final : public TextMeasurer {
public:
    TextLayout layout(const TextProps& props, double width, TextLayoutDetail detail) const override;
};

}  // namespace annotation
