#include "app/NotchScrollFeedback.h"

#include <chrono>
#include <string>

#include "capture/ScreenRecorderLink.h"
#include "notch/NotchPresenter.h"
#include "recorder/view/RecordingAreaHighlightPresenter.h"

namespace app {

NotchScrollFeedback::NotchScrollFeedback(notch::NotchPresenter& notch, QObject* parent)
    : notch::NotchScrollingLink(parent), m_notch(notch) {}

void NotchScrollFeedback::attach(capture::ScrollCaptureSession& session) {
    if (m_session) disconnect(m_session, nullptr, this, nullptr);
    m_session = &session;
    connect(&session, &capture::ScrollCaptureSession::pixelHeightChanged, this,
            &NotchScrollFeedback::progressChanged);
    connect(&session, &capture::ScrollCaptureSession::isFinishingChanged, this,
            &NotchScrollFeedback::progressChanged);
    emit progressChanged();
}

int NotchScrollFeedback::pixelHeight() const { return m_session ? m_session->pixelHeight() : 0; }

bool NotchScrollFeedback::isFinishing() const { return m_session && m_session->isFinishing(); }

void NotchScrollFeedback::finish() {
    if (m_session) m_session->finish();
}

void NotchScrollFeedback::cancel() {
    if (m_session) m_session->cancel();
}

void NotchScrollFeedback::setOutline(recorder::RecordingAreaHighlightPresenter& outline,
                                     const platform::ScreenLookup& screens) {
    m_outline = &outline;
    m_screens = &screens;
}

void NotchScrollFeedback::showOutline(std::uint32_t displayID, const QRectF& frame) {
    if (m_outline && m_screens) m_outline->show(*m_screens, displayID, frame);
}

void NotchScrollFeedback::hideOutline() {
    if (m_outline) m_outline->hide();
}

void NotchScrollFeedback::showScrollingIndicator(std::uint32_t displayID) {
    m_notch.showScrollingIndicator(displayID);
    m_indicatorShown = true;
}

void NotchScrollFeedback::hideScrollingIndicator() {
    m_notch.hideScrollingIndicator();
    m_indicatorShown = false;
}

bool NotchScrollFeedback::isScrollingIndicatorShown() const { return m_indicatorShown; }

void NotchScrollFeedback::showNotice(capture::ScrollCaptureNotice notice) {
    notch::NotchNotice shown{.symbol = std::move(notice.symbol), .title = std::move(notice.title)};
    if (!notice.detail.empty()) shown.detail = std::move(notice.detail);
    shown.detailLines = notice.detailLines;
    if (!notice.actionTitle.empty()) {
        shown.actions.push_back({.title = std::move(notice.actionTitle),
                                 .isPrimary = true,
                                 .perform = std::move(notice.action)});
    }
    // A zero duration is a notice that stays until it is replaced.
    if (notice.duration.count() > 0) shown.duration = notice.duration;
    m_notch.showNotice(std::move(shown));
}

void NotchScrollFeedback::reportCaptureFailure(std::string_view description) {
    m_notch.showNotice(capture::captureFailureNotice(description));
}

}  // namespace app
