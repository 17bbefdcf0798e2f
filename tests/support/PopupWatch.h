#pragma once

#include <chrono>
#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace testing_support {

// For code that blocks in a popup's own event loop (QMenu::exec): runs `action` on the popup
// from inside that loop as soon as it is open, instead of after a guessed delay. It gives up
// after `timeout`; the test then asserts on acted() and the blocking call returns on its own
// once the action closed the popup. Main thread only.
class PopupWatch {
public:
    explicit PopupWatch(std::function<void(QWidget& popup)> action,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10))
        : m_action(std::move(action)), m_deadline(std::chrono::steady_clock::now() + timeout) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { check(); });
        m_poll.start(10);
    }

    bool acted() const { return m_acted; }

private:
    void check() {
        if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->isVisible()) {
            m_poll.stop();
            m_acted = true;
            m_action(*popup);
        } else if (std::chrono::steady_clock::now() >= m_deadline) {
            m_poll.stop();
        }
    }

    std::function<void(QWidget&)> m_action;
    std::chrono::steady_clock::time_point m_deadline;
    QTimer m_poll;
    bool m_acted = false;
};

}  // namespace testing_support
