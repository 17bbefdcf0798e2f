#include "annotation/editor/view/LiveTextOverlay.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/ScreenshotLiveText.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/widgets/AppearTransition.h"
#include "ui/widgets/EditorChrome.h"

namespace annotation {

double LiveTextViewScale::scale() const {
    if (!(imageSize.width() > 0)) return 1;
    const double s = imageFrame.width() / imageSize.width();
    return s > 0 && std::isfinite(s) ? s : 1;
}

QRectF LiveTextViewScale::viewRect(const QRectF& pixels) const {
    const double s = scale();
    return {imageFrame.left() + pixels.x() * s, imageFrame.top() + pixels.y() * s,
            pixels.width() * s, pixels.height() * s};
}

QPointF LiveTextViewScale::imagePoint(QPointF view) const {
    const double s = scale();
    return {(view.x() - imageFrame.left()) / s, (view.y() - imageFrame.top()) / s};
}

double LiveTextViewScale::slop() const { return 4 / scale(); }

QRectF lineMarkRect(const QRectF& viewBox) { return viewBox.adjusted(-2, -1.5, 2, 1.5); }

double lineMarkRadius(const QRectF& markRect) { return std::min(0.22 * markRect.height(), 4.0); }

QRectF linkUnderline(const QRectF& viewBox) {
    const double thickness = std::clamp(0.07 * viewBox.height(), 1.0, 2.0);
    return {viewBox.left(), viewBox.bottom() + 0.5, viewBox.width(), thickness};
}

std::pair<std::string_view, std::string_view> linkMenuTitles(LiveTextLink::Kind kind) {
    switch (kind) {
    case LiveTextLink::Kind::email: return {"New Email", "Copy Email Address"};
    case LiveTextLink::Kind::phone: return {"Call", "Copy Phone Number"};
    case LiveTextLink::Kind::link: break;
    }
    return {"Open Link", "Copy Link"};
}

std::string copyTitle(std::size_t pickedLines) {
    if (pickedLines == 0) return "Copy Text";
    if (pickedLines == 1) return "Copy Text (1 line)";
    return "Copy Text (" + std::to_string(pickedLines) + " lines)";
}

LiveTextOverlay::LiveTextOverlay(ScreenshotLiveText& liveText, QWidget* parent)
    : QWidget(parent), m_liveText(liveText) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(false);
    // Comes and goes with a fade on the spring of the Text command.
    m_transition = new ui::AppearTransition(this, 1, QPointF(0.5, 0.5), ui::SpringCurve{0.2, 0.85, 0});
    m_marksFade = new ui::MotionAnimation([this](double) { update(); }, 1, this);
    connect(&m_liveText, &ScreenshotLiveText::linesChanged, this, [this] {
        // New lines fade in on a short ease-out.
        m_marksFade->jumpTo(0);
        m_marksFade->animateTo(1, ui::EaseCurve{ui::EaseCurve::Kind::easeOut, 0.18}, ui::editorReduceMotion());
        update();
    });
    for (auto signal : {&ScreenshotLiveText::selectionChanged, &ScreenshotLiveText::bandChanged}) {
        connect(&m_liveText, signal, this, qOverload<>(&QWidget::update));
    }
}

double LiveTextOverlay::marksOpacity() const { return std::clamp(m_marksFade->value(), 0.0, 1.0); }

namespace {

// Keeps an overlay on its canvas: its size, the picture's frame, shown while Live Text is on.
class OverlayFollower : public QObject {
public:
    OverlayFollower(AnnotationEditorModel& model, AnnotationCanvas& canvas, LiveTextOverlay& overlay)
        : QObject(&overlay), m_model(model), m_canvas(canvas), m_overlay(overlay) {
        canvas.installEventFilter(this);
        connect(&model, &AnnotationEditorModel::propertyChanged, this, [this](EditorProperty property) {
            switch (property) {
            case EditorProperty::sourceURL:
            case EditorProperty::baseImageURL:
            case EditorProperty::imageSize:
            case EditorProperty::canvasViewport:
            case EditorProperty::backgroundSettings:
                follow();
                break;
            default:
                break;
            }
        });
        connect(&model.liveText(), &ScreenshotLiveText::isActiveChanged, this, [this] { follow(); });
        connect(&canvas, &AnnotationCanvas::passChanged, this, [this] { follow(); });
        follow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_canvas && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
            follow();
        }
        return false;
    }

private:
    void follow() {
        const bool active = m_model.liveText().isActive();
        m_overlay.setGeometry(m_canvas.rect());
        if (active) {
            m_overlay.setImage(m_model.liveTextImageURL(), m_canvas.imageFrame(), m_model.imageSize());
            m_overlay.raise();
        }
        // On its way out it lets clicks through to the canvas.
        m_overlay.setAttribute(Qt::WA_TransparentForMouseEvents, !active);
        m_overlay.transition()->setShown(active);
    }

    AnnotationEditorModel& m_model;
    AnnotationCanvas& m_canvas;
    LiveTextOverlay& m_overlay;
};

}  // namespace

LiveTextOverlay* LiveTextOverlay::attach(AnnotationEditorModel& model, AnnotationCanvas& canvas) {
    auto* overlay = new LiveTextOverlay(model.liveText(), &canvas);
    overlay->hide();
    new OverlayFollower(model, canvas, *overlay);
    return overlay;
}

void LiveTextOverlay::setImage(const std::optional<std::filesystem::path>& url, QRectF imageFrame,
                               QSizeF imageSize) {
    m_scale = {imageFrame, imageSize};
    if (!m_hasImage || url != m_imageURL) {
        m_hasImage = true;
        m_imageURL = url;
        m_liveText.read(url);
    }
    update();
}

void LiveTextOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::ColorToken& accent = ui::tokens::accent;
    const auto& selection = m_liveText.selection();
    painter.setOpacity(marksOpacity());
    for (const LiveTextLine& line : m_liveText.lines()) {
        const bool picked = selection.contains(line.id);
        const QRectF mark = lineMarkRect(m_scale.viewRect(line.rect));
        const double radius = lineMarkRadius(mark);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent.resolve(ui::appearanceFor(this), picked ? 0.42 : 0.05));
        painter.drawRoundedRect(mark, radius, radius);
        // The border lies inside the edge.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent.resolve(ui::appearanceFor(this), picked ? 0.8 : 0.28), 1));
        painter.drawRoundedRect(mark.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent.resolve(this));
    for (const LiveTextLine& line : m_liveText.lines()) {
        for (const LiveTextLink& link : line.links) {
            painter.drawRect(linkUnderline(m_scale.viewRect(link.rect)));
        }
    }
    painter.setOpacity(1);
    if (const auto& band = m_liveText.band()) {
        const QRectF rect = m_scale.viewRect(*band);
        painter.setBrush(accent.resolve(ui::appearanceFor(this), 0.08));
        QPen pen(accent.resolve(ui::appearanceFor(this), 0.65), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({4, 3});
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.drawRect(rect);
    }
}

void LiveTextOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressStart = event->position();
    m_isPressing = true;
    m_liveText.beginPress(m_scale.imagePoint(event->position()), event->modifiers(), m_scale.slop());
}

void LiveTextOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (!m_isPressing || !m_pressStart) return;
    const QPointF moved = event->position() - *m_pressStart;
    if (std::hypot(moved.x(), moved.y()) >= 3) {
        m_liveText.dragPress(m_scale.imagePoint(event->position()));
    }
}

void LiveTextOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_isPressing) return;
    m_isPressing = false;
    m_pressStart.reset();
    m_liveText.endPress();
}

const LiveTextLink* LiveTextOverlay::linkAt(QPointF view) const {
    for (const LiveTextLine& line : m_liveText.lines()) {
        for (const LiveTextLink& link : line.links) {
            if (m_scale.viewRect(link.rect).contains(view)) return &link;
        }
    }
    return nullptr;
}

bool LiveTextOverlay::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    if (const LiveTextLink* link = linkAt(help->pos())) {
        QToolTip::showText(help->globalPos(), QString::fromStdString(link->url), this);
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void LiveTextOverlay::contextMenuEvent(QContextMenuEvent* event) {
    const LiveTextLink* found = linkAt(event->pos());
    if (!found) return;
    const LiveTextLink link = *found;  // the lines may change while the menu is open
    const auto [openTitle, copyTitleText] = linkMenuTitles(link.kind);
    QMenu menu(this);
    QAction* open = menu.addAction(QString::fromUtf8(openTitle.data(), qsizetype(openTitle.size())));
    QAction* copy = menu.addAction(QString::fromUtf8(copyTitleText.data(), qsizetype(copyTitleText.size())));
    open->setEnabled(isOpenableLink(link.url));
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == open) m_liveText.openLink(link);
    if (chosen == copy) m_liveText.copyLink(link);
}

}  // namespace annotation
