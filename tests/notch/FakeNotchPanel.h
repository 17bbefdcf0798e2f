#pragma once

#include <vector>

#include <QRectF>

#include "notch/NotchPanelControl.h"

namespace notch {

// A NotchPanelControl that records what the presenter asks of it.
class FakeNotchPanel final : public NotchPanelControl {
public:
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& frame) override {
        m_frame = frame;
        frames.push_back(frame);
    }
    bool isVisible() const override { return m_visible; }
    void orderFrontRegardless() override {
        m_visible = true;
        ++orderFrontCount;
    }
    void orderOut() override {
        m_visible = false;
        ++orderOutCount;
    }
    void makeKeyWindow() override { ++makeKeyCount; }
    void setWatchesOutsideClicks(bool watches) override { watchesOutsideClicks = watches; }
    QWidget* window() override { return nullptr; }

    std::vector<QRectF> frames;  // every frame set, in order
    int orderFrontCount = 0;
    int orderOutCount = 0;
    int makeKeyCount = 0;
    bool watchesOutsideClicks = false;

private:
    QRectF m_frame;
    bool m_visible = false;
};

}  // namespace notch
