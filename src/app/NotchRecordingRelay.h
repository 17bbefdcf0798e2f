#pragma once

#include <QPointer>

#include "notch/NotchRecordingLink.h"

namespace app {

// The recording pill's link, made with the notch before the screen recorder exists: it
// forwards to the recorder's link once one is attached. Until then (and after the attached
// link is gone) the pill reads as starting with no source, and its buttons do nothing.
// Main thread only.
class NotchRecordingRelay final : public notch::NotchRecordingLink {
    Q_OBJECT

public:
    using NotchRecordingLink::NotchRecordingLink;

    // `link` may be null (detach). It tells its changes through recordingChanged().
    void attach(notch::NotchRecordingLink* link);
    notch::NotchRecordingLink* attached() const { return m_link; }

    [[nodiscard]] notch::NotchRecordingState state() const override;
    [[nodiscard]] double elapsedTime() const override;
    [[nodiscard]] notch::NotchRecordingPurpose purpose() const override;
    [[nodiscard]] std::optional<std::string> sourceLabel() const override;
    [[nodiscard]] std::string sourceSymbol() const override;
    void stop() override;
    void restart() override;
    void pause() override;
    void resume() override;
    void discard() override;

private:
    QPointer<notch::NotchRecordingLink> m_link;
    QMetaObject::Connection m_forward;
};

}  // namespace app
