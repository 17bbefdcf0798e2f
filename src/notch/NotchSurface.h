#pragma once

#include <optional>
#include <string>

#include <QSizeF>

#include "notch/NotchNotice.h"

namespace notch {

struct NotchGeometry;
class NotchState;

// What the notch panel shows: a notice, one of the three sheets the user opens (home,
// library, settings), one of the two pills of a running capture, or the hover peek.
class NotchSurface {
public:
    enum class Case { notice, home, library, settings, recording, scrolling, peek };

    // Which forms are drawn larger; the presenter's NotchState holds both flags.
    struct Expansion {
        bool recordingPill = false;
        bool library = false;
    };

    struct CornerRadii {
        double top = 0;
        double bottom = 0;
        bool operator==(const CornerRadii&) const = default;
    };

    static NotchSurface notice(NotchNotice notice) { return NotchSurface(std::move(notice)); }
    static NotchSurface home() { return NotchSurface(Case::home); }
    static NotchSurface library() { return NotchSurface(Case::library); }
    static NotchSurface settings() { return NotchSurface(Case::settings); }
    static NotchSurface recording() { return NotchSurface(Case::recording); }
    static NotchSurface scrolling() { return NotchSurface(Case::scrolling); }
    static NotchSurface peek() { return NotchSurface(Case::peek); }

    Case kind() const { return m_case; }
    // The notice of a `notice` surface; null for every other case.
    const NotchNotice* asNotice() const { return m_notice ? &*m_notice : nullptr; }

    // Tells surfaces apart across transitions: "home", …, or "notice-" and the notice's
    // upper-case UUID.
    std::string id() const;

    // home, library and settings: opened by the user, take the keyboard, close on an
    // outside click.
    bool isSheet() const;
    bool isPill() const { return m_case == Case::recording || m_case == Case::scrolling; }

    // The size of what the shell view draws for this surface, in points.
    QSizeF contentSize(const NotchGeometry& geometry, Expansion expansion) const;
    QSizeF contentSize(const NotchGeometry& geometry, const NotchState& state) const;

    // Top and bottom corner radii of the notch outline around this surface.
    CornerRadii cornerRadii(const NotchGeometry& geometry, Expansion expansion) const;
    CornerRadii cornerRadii(const NotchGeometry& geometry, const NotchState& state) const;

    // The library sheet's size: 112 narrower than the screen and 74 % of its height, clamped
    // to 660…1240 by 480…780, and at most 900 by 500 unless expanded. A zero frame counts as
    // 1512 by 982.
    static QSizeF librarySize(const NotchGeometry& geometry, bool isExpanded);

    // Same case; two notices are equal when their notices' ids are.
    bool operator==(const NotchSurface& other) const;

private:
    explicit NotchSurface(Case surfaceCase) : m_case(surfaceCase) {}
    explicit NotchSurface(NotchNotice notice)
        : m_case(Case::notice), m_notice(std::move(notice)) {}

    Case m_case;
    std::optional<NotchNotice> m_notice;  // set exactly for Case::notice
};

}  // namespace notch
