// A loaded Studio model on fakes with a lane widget over it, a pointer that delivers presses,
// moves and releases as the window system does (to the widget under the press, then to it until
// the release, each passed on to the parent when ignored) and a place to keep pictures.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"

namespace studio::testing {

class StudioPointer {
public:
    explicit StudioPointer(QWidget& root) : m_root(root) {}

    void press(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
        m_target = m_root.childAt(at.toPoint());
        if (!m_target) m_target = &m_root;
        send(QEvent::MouseButtonPress, at, button, button);
        m_button = button;
    }
    void moveTo(QPointF at) { send(QEvent::MouseMove, at, Qt::NoButton, m_button); }
    void release(QPointF at) {
        send(QEvent::MouseButtonRelease, at, m_button, Qt::NoButton);
        m_button = Qt::NoButton;
    }
    // A press, moves in `steps` equal parts to `to`, and a release there.
    void drag(QPointF from, QPointF to, int steps = 5) {
        press(from);
        for (int i = 1; i <= steps; ++i) moveTo(from + (to - from) * (double(i) / steps));
        release(to);
    }
    void click(QPointF at) {
        press(at);
        release(at);
    }

private:
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QWidget* target = m_target ? m_target.data() : &m_root;
        QMouseEvent event(type, target->mapFrom(&m_root, at), m_root.mapToGlobal(at), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    QWidget& m_root;
    QPointer<QWidget> m_target;
    Qt::MouseButton m_button = Qt::NoButton;
};

class StudioLaneTest : public StudioModelTest {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        StudioModelTest::SetUp();
    }

    // Keeps `picture` as <name>.png in KC_SCREENSHOT_DIR when that is set, for a person to look at.
    static void keepPicture(const QImage& picture, const std::string& name) {
        if (const char* folder = std::getenv("KC_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(folder);
            picture.save(QString::fromStdString((std::filesystem::path(folder) / (name + ".png")).string()));
        }
    }
};

}  // namespace studio::testing
