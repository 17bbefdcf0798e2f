#include "studio/inspector/RoundedScrollBox.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>

#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"

namespace studio {

RoundedScrollBox::RoundedScrollBox(Look look, QWidget* parent) : QScrollArea(parent), m_look(look) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setMaximumHeight(m_look.maxHeight);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll.setDuration(200);
    m_scroll.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
}

void RoundedScrollBox::centreOn(const QWidget* child) {
    QScrollBar* bar = verticalScrollBar();
    const int target = std::clamp(child->geometry().center().y() - viewport()->height() / 2,
                                  bar->minimum(), bar->maximum());
    if (target == bar->value()) return;
    m_scroll.stop();
    if (ui::editorReduceMotion()) {
        bar->setValue(target);
        return;
    }
    m_scroll.setStartValue(bar->value());
    m_scroll.setEndValue(target);
    m_scroll.start();
}

void RoundedScrollBox::revealWhenLaidOut(int offset, QWidget* child) {
    m_reveal = Reveal{offset, child};
    applyReveal();
}

void RoundedScrollBox::applyReveal() {
    const QWidget* content = widget();
    if (!m_reveal || !content || !isVisible() || viewport()->height() <= 0 || content->height() <= 0) return;
    verticalScrollBar()->setValue(m_reveal->offset);
    if (m_reveal->child) ensureWidgetVisible(m_reveal->child, 0, 8);
    m_reveal.reset();
}

void RoundedScrollBox::setContent(QWidget* content) {
    setWidget(content);
    content->setAutoFillBackground(false);  // setWidget() turned it on
    content->installEventFilter(this);
}

bool RoundedScrollBox::eventFilter(QObject* watched, QEvent* event) {
    // The content's height follows its items: measure it again (Qt does so only when the box
    // itself is resized) and take the new height as the box's own hint.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                setWidgetResizable(true);
                updateGeometry();
                applyReveal();
            },
            Qt::QueuedConnection);
    }
    return QScrollArea::eventFilter(watched, event);
}

QSize RoundedScrollBox::sizeHint() const {
    const int width = viewport()->width() > 0 ? viewport()->width() : 240;
    int content = 0;
    if (const QWidget* inner = widget()) {
        content =
            inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
    }
    return {width, std::min(m_look.maxHeight, std::max(content, 24))};
}

QSize RoundedScrollBox::minimumSizeHint() const { return {0, sizeHint().height()}; }

void RoundedScrollBox::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(viewport()->rect()).adjusted(0.25, 0.25, -0.25, -0.25), m_look.radius,
                       m_look.radius);
    const ui::Appearance appearance = ui::appearanceFor(this);
    p.fillPath(box, ui::tokens::ink.resolve(appearance, m_look.fill));
    if (m_look.border > 0)
        p.strokePath(box, QPen(ui::tokens::ink.resolve(appearance, m_look.border), 0.5));
    p.end();
    QScrollArea::paintEvent(event);
}

void RoundedScrollBox::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    updateGeometry();
    applyReveal();
}

}  // namespace studio
