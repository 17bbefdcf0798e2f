#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QPainter;

namespace ui {

// One frame of the spinner: a faint ring in `ink` with an open arc turned `degrees` clockwise,
// fitted inside `rect`. A full turn takes `kSpinnerTurnMs`.
inline constexpr int kSpinnerTurnMs = 900;
void paintSpinner(QPainter& painter, const QRectF& rect, const QColor& ink, double degrees);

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
