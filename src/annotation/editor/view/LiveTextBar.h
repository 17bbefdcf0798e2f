#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace annotation {

class ScreenshotLiveText;

// The small bar under the canvas while Live Text is on: "Finding text…" while the picture is
// read, "No text found" when there is nothing to pick, else the two copy buttons. Main thread
// only.
class LiveTextBar : public QWidget {
    Q_OBJECT

public:
    explicit LiveTextBar(ScreenshotLiveText& liveText, QWidget* parent = nullptr);

    enum class State { reading, showing, empty };
    State state() const;
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* copyAllButton() const { return m_copyAll; }

private:
    void refresh();

    ScreenshotLiveText& m_liveText;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_reading = nullptr;
    QWidget* m_buttons = nullptr;
    QWidget* m_empty = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_copyAll = nullptr;
};

}  // namespace annotation
