#pragma once

#include <functional>
#include <string>

#include <QWidget>

class QLabel;
class QPushButton;

namespace annotation {

// The card shown in place of the canvas when a screenshot can't be opened: a symbol, "Couldn't
// open this screenshot", the reason (wrapped within 320 points, never cut) and "Close", which
// Escape presses too.
class AnnotationLoadFailureView : public QWidget {
    Q_OBJECT

public:
    AnnotationLoadFailureView(const std::string& message, std::function<void()> onClose,
                              QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_message; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onClose;
    QLabel* m_message = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace annotation
