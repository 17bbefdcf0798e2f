#pragma once

#include <QFont>
#include <optional>

#include "annotation/engine/TextMeasurer.h"

namespace annotation {

// The font of a text record at size max(fontSize, 1) in page units (laid out at 72 dots per
// inch, so a point is a page unit). `pro` and `rounded` use the interface font (Inter when
// installed, else the system font; there is no rounded design to pick); `compact` uses
// "SF Compact Text" when installed and the interface font otherwise. Qt fonts have no optical
// size, so `opticalSize` only documents the caller's intent (the text editor passes the
// record's own size while it asks for a zoomed font).
QFont annoFont(const TextProps& props, std::optional<double> opticalSize = std::nullopt);

// Lays out text with QTextLayout and outlines glyphs with QRawFont. Needs a QGuiApplication.
class QtTextMeasurer final : public TextMeasurer {
public:
    TextLayout layout(const TextProps& props, double width, TextLayoutDetail detail) const override;
};

}  // namespace annotation
