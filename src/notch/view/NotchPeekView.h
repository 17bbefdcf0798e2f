#pragma once

#include <optional>

#include <QWidget>

class QHBoxLayout;

#include "notch/NotchGeometry.h"
#include "notch/NotchPeek.h"
#include "notch/view/NotchSurfaceServices.h"

namespace notch {

class NotchBarButton;
class NotchBarIconButton;
class NotchHoverButton;

// The strip that slides out beside the camera housing while the pointer rests there: Capture
// and Record on its left, the newest capture's chip, All Captures and Settings on its right,
// nothing in front of the housing. Capture, Record and the chip wait for the peek to go before
// they act. Main thread only.
class NotchPeekView final : public QWidget {
    Q_OBJECT

public:
    // The services' presenter and `scheduler` must outlive the view.
    NotchPeekView(const NotchGeometry& geometry, const NotchSurfaceServices& services,
                  foundation::Scheduler& scheduler, const foundation::Clock& clock,
                  QWidget* parent = nullptr);

    NotchBarButton* captureButton() const { return m_capture; }
    NotchBarButton* recordButton() const { return m_record; }
    // Null when the Library is empty.
    NotchHoverButton* lastCaptureChip() const { return m_chip; }
    QString chipDateText() const;
    // The chip's fade-in after a new capture arrived: 0 to 1 (1 at rest), stepped on the clock.
    double chipFade() const;
    void tickChipFade();
    // Reads the Library again; a new newest capture replaces the chip, which fades in.
    void refreshLastCapture();
    NotchBarButton* libraryButton() const { return m_library; }
    NotchBarIconButton* settingsButton() const { return m_settings; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void afterPeek(std::function<void()> action);
    void placeChip();

    NotchSurfaceServices m_services;
    foundation::Scheduler& m_scheduler;
    const foundation::Clock& m_clock;
    QHBoxLayout* m_ends = nullptr;
    std::optional<NotchPeekItem> m_last;
    NotchBarButton* m_capture = nullptr;
    NotchBarButton* m_record = nullptr;
    NotchHoverButton* m_chip = nullptr;
    NotchBarButton* m_library = nullptr;
    NotchBarIconButton* m_settings = nullptr;
};

}  // namespace notch
