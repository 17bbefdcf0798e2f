#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace ui {

// An indeterminate progress spinner: an open arc in the secondary text colour that turns while
// the widget is on screen. `side` is its square size (the mini spinner 12, the regular 20).
class EditorSpinner : public QWidget {
    Q_OBJECT

public:
    explicit EditorSpinner(int side, QWidget* parent = nullptr);
    bool isTurning() const { return m_turn.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_turn;
};

}  // namespace ui
