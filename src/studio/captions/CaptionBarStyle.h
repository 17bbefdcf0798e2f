#pragma once

#include <QFont>
#include <QSizeF>
#include <string_view>
#include <vector>

#include "studio/document/RecordingSubtitleCue.h"

// The rules of the caption bar's style record: presets, font choice and sizes.
namespace studio {

// Picking a preset: the look follows it (pop also picks the rounded font, undone when leaving
// pop) and spoken-word colouring is switched off.
void applyPreset(SubtitleBarStyle& style, SubtitlePreset preset);

struct ResolvedSubtitleFont {
    SubtitleFont font = SubtitleFont::clean;
    bool heavy = false;
    double size = 0;
    bool operator==(const ResolvedSubtitleFont&) const = default;
};
// Heavy for the outline, highlight and bold looks and the pop preset; semibold otherwise.
ResolvedSubtitleFont resolvedFont(const SubtitleBarStyle& style, double size);

// Font families tried in order for a typeface; the last is the interface's default design.
std::vector<QString> subtitleFontFamilies(SubtitleFont font);
// A font of exactly `size` points (the frame renderer draws at one point per pixel). Needs a
// QGuiApplication; a missing family falls back to the default design, then to Qt's default font.
QFont makeFont(SubtitleFont font, double size, bool heavy);

struct SubtitleBarMetrics {
    double fontSize = 0;
    double horizontalPadding = 0;
    double verticalPadding = 0;
    double cornerRadius = 0;
    bool operator==(const SubtitleBarMetrics&) const = default;
};
// Sizes for a canvas: min side × 0.034 × scale (0.6 … 1.8) × the look's factor, at least 11.
SubtitleBarMetrics metrics(const SubtitleBarStyle& style, QSizeF canvasSize);

}  // namespace studio
