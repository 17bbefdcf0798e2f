#include "notch/NotchState.h"

namespace notch {

NotchState::NotchState(QObject* parent) : QObject(parent) {}

void NotchState::setSurface(std::optional<NotchSurface> surface) {
    if (surface == m_surface) {
        // Equal surfaces may still differ in what the notice says; keep the newest value, and
        // tell the views when its words changed (a figure that moves).
        const NotchNotice* now = surface ? surface->asNotice() : nullptr;
        const NotchNotice* before = m_surface ? m_surface->asNotice() : nullptr;
        const bool reworded = now && before && (now->title != before->title || now->detail != before->detail);
        m_surface = std::move(surface);
        if (reworded) emit noticeReworded();
        return;
    }
    m_surface = std::move(surface);
    emit surfaceChanged();
}

void NotchState::setPresented(bool isPresented) {
    if (isPresented == m_isPresented) return;
    m_isPresented = isPresented;
    emit isPresentedChanged();
}

void NotchState::setGeometry(const NotchGeometry& geometry) {
    if (geometry == m_geometry) {
        m_geometry = geometry;
        return;
    }
    m_geometry = geometry;
    emit geometryChanged();
}

void NotchState::setRecordingPillExpanded(bool isExpanded) {
    if (isExpanded == m_isRecordingPillExpanded) return;
    m_isRecordingPillExpanded = isExpanded;
    emit isRecordingPillExpandedChanged();
}

void NotchState::setLibraryExpanded(bool isExpanded) {
    if (isExpanded == m_isLibraryExpanded) return;
    m_isLibraryExpanded = isExpanded;
    emit isLibraryExpandedChanged();
}

void NotchState::setInteractiveRects(std::vector<QRectF> rects) {
    if (rects == m_interactiveRects) return;
    m_interactiveRects = std::move(rects);
    emit interactiveRectsChanged();
}

}  // namespace notch
