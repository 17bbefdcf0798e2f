#include "app/NotchRecordingRelay.h"

namespace app {

void NotchRecordingRelay::attach(notch::NotchRecordingLink* link) {
    if (link == m_link) return;
    disconnect(m_forward);
    m_link = link;
    if (m_link)
        m_forward = connect(m_link, &NotchRecordingLink::recordingChanged, this,
                            &NotchRecordingLink::recordingChanged);
    emit recordingChanged();
}

notch::NotchRecordingState NotchRecordingRelay::state() const {
    return m_link ? m_link->state() : notch::NotchRecordingState::idle;
}

double NotchRecordingRelay::elapsedTime() const { return m_link ? m_link->elapsedTime() : 0.0; }

notch::NotchRecordingPurpose NotchRecordingRelay::purpose() const {
    return m_link ? m_link->purpose() : notch::NotchRecordingPurpose::video;
}

std::optional<std::string> NotchRecordingRelay::sourceLabel() const {
    return m_link ? m_link->sourceLabel() : std::nullopt;
}

std::string NotchRecordingRelay::sourceSymbol() const {
    return m_link ? m_link->sourceSymbol() : std::string("rectangle.dashed");
}

void NotchRecordingRelay::stop() {
    if (m_link) m_link->stop();
}

void NotchRecordingRelay::restart() {
    if (m_link) m_link->restart();
}

void NotchRecordingRelay::pause() {
    if (m_link) m_link->pause();
}

void NotchRecordingRelay::resume() {
    if (m_link) m_link->resume();
}

void NotchRecordingRelay::discard() {
    if (m_link) m_link->discard();
}

}  // namespace app
