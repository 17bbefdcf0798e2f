#include "studio/captions/CaptionBarStyle.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>

namespace studio {

namespace {

double lookFactor(SubtitleLook look) {
    switch (look) {
        case SubtitleLook::classic: return 1.0;
        case SubtitleLook::outline: return 1.15;
        case SubtitleLook::highlight: return 1.0;
        case SubtitleLook::light: return 1.0;
        case SubtitleLook::glass: return 1.0;
        case SubtitleLook::bold: return 1.25;
        case SubtitleLook::minimal: return 1.05;
        case SubtitleLook::cinema: return 0.92;
    }
    return 1.0;
}

// The interface's typeface stands for the system's default design.
const QString kDefaultDesign = QStringLiteral("Inter");

}  // namespace

void applyPreset(SubtitleBarStyle& style, SubtitlePreset preset) {
    if (style.preset == SubtitlePreset::pop && preset != SubtitlePreset::pop && style.font == SubtitleFont::rounded) {
        style.font = SubtitleFont::clean;
    }
    style.preset = preset;
    switch (preset) {
        case SubtitlePreset::classic:
        case SubtitlePreset::karaoke:
        case SubtitlePreset::highlight: style.look = SubtitleLook::classic; break;
        case SubtitlePreset::pop:
            style.look = SubtitleLook::outline;
            style.font = SubtitleFont::rounded;
            break;
        case SubtitlePreset::minimal: style.look = SubtitleLook::minimal; break;
    }
    style.highlightsSpokenWord = false;
}

ResolvedSubtitleFont resolvedFont(const SubtitleBarStyle& style, double size) {
    const bool heavy = style.look == SubtitleLook::outline || style.look == SubtitleLook::highlight ||
                       style.look == SubtitleLook::bold || style.preset == SubtitlePreset::pop;
    return ResolvedSubtitleFont{style.font, heavy, size};
}

std::vector<QString> subtitleFontFamilies(SubtitleFont font) {
    switch (font) {
        case SubtitleFont::rounded: return {QStringLiteral("Quicksand"), kDefaultDesign};
        case SubtitleFont::clean: return {kDefaultDesign};
        case SubtitleFont::serif: return {QStringLiteral("Noto Serif"), kDefaultDesign};
        case SubtitleFont::modern: return {QStringLiteral("League Spartan"), kDefaultDesign};
        case SubtitleFont::mono: return {QStringLiteral("DejaVu Sans Mono"), kDefaultDesign};
    }
    return {kDefaultDesign};
}

QFont makeFont(SubtitleFont font, double size, bool heavy) {
    QFont result;
    const auto installed = QFontDatabase::families();
    for (const auto& family : subtitleFontFamilies(font)) {
        if (installed.contains(family)) {
            result = QFont(family);
            break;
        }
    }
    result.setPointSizeF(size);
    result.setWeight(heavy ? QFont::ExtraBold : QFont::DemiBold);
    return result;
}

SubtitleBarMetrics metrics(const SubtitleBarStyle& style, QSizeF canvasSize) {
    double scale = style.fontScale;
    if (scale <= 0.6) scale = 0.6;
    else if (scale > 1.8) scale = 1.8;
    double size = std::min(canvasSize.width(), canvasSize.height()) * 0.034 * scale * lookFactor(style.look);
    if (style.preset == SubtitlePreset::minimal) size *= 0.82;
    size = std::max(size, 11.0);
    const double radius = 0.55 * size * (style.look == SubtitleLook::glass ? 1.5 : 1.0);
    return SubtitleBarMetrics{size, size, 0.62 * size, radius};
}

}  // namespace studio
