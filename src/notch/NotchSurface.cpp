#include "notch/NotchSurface.h"

#include <algorithm>
#include <cmath>

#include "notch/NotchGeometry.h"
#include "notch/NotchState.h"

namespace notch {

namespace {

// Assumed when the geometry has no screen yet (the zero frame).
constexpr QSizeF kFallbackScreenSize{1512, 982};

// Width of a pill on a screen without a housing, and what a housing adds to its width.
constexpr double kPillWidthWithoutHousing = 236;
constexpr double kPillWidthBesideHousing = 240;
constexpr double kPillHeightWithoutHousing = 30;

QSizeF compactPillSize(const NotchGeometry& geometry) {
    if (geometry.hasHousing()) {
        return {geometry.notch.width() + kPillWidthBesideHousing, geometry.notch.height()};
    }
    return {kPillWidthWithoutHousing, kPillHeightWithoutHousing};
}

}  // namespace

std::string NotchSurface::id() const {
    switch (m_case) {
        case Case::notice: return "notice-" + m_notice->id.toString();
        case Case::home: return "home";
        case Case::library: return "library";
        case Case::settings: return "settings";
        case Case::recording: return "recording";
        case Case::scrolling: return "scrolling";
        case Case::peek: return "peek";
    }
    return {};
}

bool NotchSurface::isSheet() const {
    return m_case == Case::home || m_case == Case::library || m_case == Case::settings;
}

QSizeF NotchSurface::contentSize(const NotchGeometry& geometry, Expansion expansion) const {
    const double housingWidth = geometry.notch.width();
    const double housingHeight = geometry.hasHousing() ? geometry.notch.height() : 0;
    switch (m_case) {
        case Case::notice: {
            // A prompt is sized as a prompt whether or not it has buttons.
            if (m_notice->isPrompt) {
                return {std::max(housingWidth + 56, 420.0), 128 + housingHeight};
            }
            // A second line of detail: the prompt's width, and a line more.
            if (m_notice->detail && m_notice->detailLines > 1) {
                return {std::max(housingWidth + 56, 420.0), 56 + 16 + housingHeight};
            }
            const double minimumWidth = m_notice->actions.empty() ? 340 : 380;
            return {std::max(housingWidth + 56, minimumWidth), 56 + housingHeight};
        }
        case Case::home: {
            const double band = geometry.hasHousing() ? geometry.notch.height() : 28;
            return {760, band + 10 + 8 + 172};
        }
        case Case::library: return librarySize(geometry, expansion.library);
        case Case::settings: return {780, 580};
        case Case::recording: {
            const QSizeF compact = compactPillSize(geometry);
            if (!expansion.recordingPill) return compact;
            return {std::max(640.0, compact.width()), compact.height() + 54};
        }
        case Case::scrolling: return compactPillSize(geometry);
        case Case::peek: return {housingWidth + 548, geometry.notch.height()};
    }
    return {};
}

QSizeF NotchSurface::contentSize(const NotchGeometry& geometry, const NotchState& state) const {
    return contentSize(geometry, state.expansion());
}

NotchSurface::CornerRadii NotchSurface::cornerRadii(const NotchGeometry& geometry,
                                                    Expansion expansion) const {
    switch (m_case) {
        case Case::notice: return {12, 22};
        case Case::home:
        case Case::library:
        case Case::settings: return {12, 30};
        case Case::recording:
            if (expansion.recordingPill) return {12, 22};
            [[fallthrough]];
        case Case::scrolling:
        case Case::peek: return geometry.hasHousing() ? CornerRadii{8, 10} : CornerRadii{6, 12};
    }
    return {};
}

NotchSurface::CornerRadii NotchSurface::cornerRadii(const NotchGeometry& geometry,
                                                    const NotchState& state) const {
    return cornerRadii(geometry, state.expansion());
}

QSizeF NotchSurface::librarySize(const NotchGeometry& geometry, bool isExpanded) {
    QSizeF screen = geometry.screenFrame.size();
    if (screen.width() == 0 && screen.height() == 0) screen = kFallbackScreenSize;
    // std::round takes halves away from zero.
    double width = std::clamp(screen.width() - 112, 660.0, 1240.0);
    double height = std::clamp(std::round(screen.height() * 0.74), 480.0, 780.0);
    if (!isExpanded) {
        width = std::min(width, 900.0);
        height = std::min(height, 500.0);
    }
    return {width, height};
}

bool NotchSurface::operator==(const NotchSurface& other) const {
    if (m_case != other.m_case) return false;
    return m_case != Case::notice || m_notice->id == other.m_notice->id;
}

}  // namespace notch
