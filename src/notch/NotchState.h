#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QRectF>

#include "notch/NotchGeometry.h"
#include "notch/NotchSurface.h"

namespace notch {

// The observable state every notch view reads. Made once by the presenter, which is the only
// writer of everything but `interactiveRects` (written by the shell view). Each observed
// property notifies only when the new value differs from the stored one (surfaces and
// geometries compare as their types define); an equal value is stored silently.
// Main thread only.
class NotchState : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<notch::NotchSurface> surface READ surface NOTIFY surfaceChanged)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(notch::NotchGeometry geometry READ geometry NOTIFY geometryChanged)
    Q_PROPERTY(bool isRecordingPillExpanded READ isRecordingPillExpanded
                   NOTIFY isRecordingPillExpandedChanged)
    Q_PROPERTY(bool isLibraryExpanded READ isLibraryExpanded NOTIFY isLibraryExpandedChanged)

public:
    explicit NotchState(QObject* parent = nullptr);

    // What the shell view draws; none while nothing is shown.
    const std::optional<NotchSurface>& surface() const { return m_surface; }
    void setSurface(std::optional<NotchSurface> surface);

    // Drives the drop-in (true) and lift-out (false) of the panel's content. While the panel is
    // ordered out the presenter writes it without wanting an animation.
    bool isPresented() const { return m_isPresented; }
    void setPresented(bool isPresented);

    // The screen the panel is on. Starts at the zero frame, no housing, a band of 24.
    const NotchGeometry& geometry() const { return m_geometry; }
    void setGeometry(const NotchGeometry& geometry);

    // The recording pill in its control-bar form (set by the hover tracking).
    bool isRecordingPillExpanded() const { return m_isRecordingPillExpanded; }
    void setRecordingPillExpanded(bool isExpanded);

    // The library sheet at its large size; cleared by every collapse.
    bool isLibraryExpanded() const { return m_isLibraryExpanded; }
    void setLibraryExpanded(bool isExpanded);

    NotchSurface::Expansion expansion() const {
        return {.recordingPill = m_isRecordingPillExpanded, .library = m_isLibraryExpanded};
    }

    // The clickable rectangles the views report, in the hosting view's coordinates; the panel
    // lets clicks through everywhere else. Views do not redraw on it: interactiveRectsChanged
    // exists only so the panel can update its input shape.
    const std::vector<QRectF>& interactiveRects() const { return m_interactiveRects; }
    void setInteractiveRects(std::vector<QRectF> rects);

signals:
    void surfaceChanged();
    // The notice shown is the same one, with other words.
    void noticeReworded();
    void isPresentedChanged();
    void geometryChanged();
    void isRecordingPillExpandedChanged();
    void isLibraryExpandedChanged();
    void interactiveRectsChanged();

private:
    std::optional<NotchSurface> m_surface;
    bool m_isPresented = false;
    NotchGeometry m_geometry;
    bool m_isRecordingPillExpanded = false;
    bool m_isLibraryExpanded = false;
    std::vector<QRectF> m_interactiveRects;
};

}  // namespace notch
