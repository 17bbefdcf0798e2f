#pragma once

#include <QPointer>
#include <QScrollArea>
#include <optional>
#include <QVariantAnimation>

namespace studio {

// A borderless vertical scroll box on a rounded fill of the primary colour (with a hairline
// inside its edge when asked): as tall as its content up to `maxHeight`, then it scrolls.
class RoundedScrollBox : public QScrollArea {
public:
    struct Look {
        double radius = 8;
        double fill = 0.04;  // opacity of the primary colour
        double border = 0;   // opacity of the 0.5-point edge; 0: none
        int maxHeight = 260;
    };
    RoundedScrollBox(Look look, QWidget* parent = nullptr);
    // The content scrolls on the box's own fill.
    void setContent(QWidget* content);
    // Scrolls `child` of the content to the middle in an ease-out of 0.2 s (at once with
    // reduce motion on).
    void centreOn(const QWidget* child);
    // Once the box and its content have their sizes: scrolls to `offset`, then as little as
    // brings `child` (when given) into view. For a box made again in place of one the user had
    // scrolled.
    void revealWhenLaidOut(int offset, QWidget* child);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyReveal();

    Look m_look;
    struct Reveal {
        int offset = 0;
        QPointer<QWidget> child;
    };
    std::optional<Reveal> m_reveal;
    QVariantAnimation m_scroll;
};

}  // namespace studio
