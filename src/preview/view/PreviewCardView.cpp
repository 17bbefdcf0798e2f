#include "preview/view/PreviewCardView.h"

#include <QAccessibleWidget>

#include <QApplication>
#include <QDrag>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "ui/DesignTokens.h"
#include "foundation/Clock.h"
#include "preview/CloudUploadLink.h"
#include "preview/view/PreviewCardControls.h"
#include "preview/PreviewCards.h"
#include "preview/PreviewLinks.h"
#include "preview/view/PreviewWindowPlacement.h"
#include "ui/GaussianBlur.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"

namespace preview {

namespace {

constexpr ui::EaseCurve kQuick = ui::quickEase;
constexpr ui::EaseCurve kShakeStep{ui::EaseCurve::Kind::easeInOut, 0.05};
// The soft spring of the "Copied" badge: response 0.28 s, damping 0.86.
constexpr ui::SpringCurve kSoftSpring = ui::snappySpring;
constexpr std::array kShakeOffsets{-8.0, 7.0, -5.0, 4.0, -2.0, 0.0};
constexpr double kShakeInterval = 0.05;
constexpr QSizeF kDragImageBounds{200, 140};

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}


QPainterPath cardOutline(const QRectF& card) {
    QPainterPath path;
    path.addRoundedRect(card, PreviewCardView::kCornerRadius, PreviewCardView::kCornerRadius);
    return path;
}

// Paints the overlay on top of the controls; takes no mouse.
class CardOverlay final : public QWidget {
public:
    explicit CardOverlay(PreviewCardView* card) : QWidget(card), m_card(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_card->paintOverlay(painter);
    }

private:
    PreviewCardView* m_card;
};

// How assistive technology sees a card: besides its name, an action "Edit" that does what a
// double-click does.
class PreviewCardAccessible final : public QAccessibleWidget {
public:
    explicit PreviewCardAccessible(PreviewCardView* card) : QAccessibleWidget(card, QAccessible::Graphic) {}

    QStringList actionNames() const override { return {editAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override {
        if (name == editAction()) static_cast<PreviewCardView*>(widget())->edit();
    }

private:
    static QString editAction() { return QStringLiteral("Edit"); }
};

QAccessibleInterface* cardAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String(PreviewCardView::staticMetaObject.className())) return nullptr;
    return new PreviewCardAccessible(static_cast<PreviewCardView*>(object));
}

}  // namespace

PreviewCardView::PreviewCardView(PreviewCards& cards, foundation::Scheduler& scheduler,
                                 ScreenshotPreviewItem item, QWidget* parent)
    : QWidget(parent), m_cards(cards), m_scheduler(scheduler), m_item(std::move(item)) {
    // Before anything of the card is asked of assistive technology: an interface made once
    // stays the card's.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(cardAccessible);
        return true;
    }();
    (void)accessibleInstalled;
    setObjectName(QStringLiteral("PreviewCardView"));
    setFixedSize(QSize(static_cast<int>(kCardSize.width()) + 2 * kMargin,
                       static_cast<int>(kCardSize.height()) + 2 * kMargin));
    setToolTip(QStringLiteral("Drag to drop the file anywhere · Double-click to edit"));
    setAccessibleName(m_item.kind == PreviewMediaKind::video ? QStringLiteral("Recording")
                                                             : QStringLiteral("Screenshot"));
    setAttribute(Qt::WA_Hover);

    m_controls = new PreviewCardControls(cards, this);
    m_controls->setGeometry(cardRect().toRect());
    m_controls->setItem(m_item);
    auto* fade = new QGraphicsOpacityEffect(m_controls);
    fade->setOpacity(0);
    m_controls->setGraphicsEffect(fade);
    m_controls->hide();
    connect(m_controls, &PreviewCardControls::menuWillOpen, this, [this] { setHovered(false); });

    m_overlay = new CardOverlay(this);
    m_overlay->setGeometry(rect());
    m_overlay->raise();

    CloudUploadLink& uploader = m_cards.services().uploader;
    m_facts.lastFailed = uploader.hasFailed(m_item.id);
    connect(&uploader, &CloudUploadLink::uploadsChanged, this, [this] {
        watchUploadFailure();
        if (m_controls->isVisible()) m_controls->rebuild();
        updateControls();
        update();
        m_overlay->update();
    });
}

PreviewCardView::~PreviewCardView() { *m_shakeGeneration += 1; }

QRectF PreviewCardView::cardRect() const { return QRectF(QPointF(kMargin, kMargin), kCardSize); }

bool PreviewCardView::isDark() const { return ui::appearanceFor(this) == ui::Appearance::dark; }

bool PreviewCardView::controlsShown() const {
    return m_facts.isFront && (m_facts.isHovered || m_facts.showsControls) &&
           !m_facts.isPreparing;
}

bool PreviewCardView::playBadgeShown() const {
    return m_item.kind == PreviewMediaKind::video && !controlsShown();
}

bool PreviewCardView::statusShown() const {
    if (m_facts.isPreparing) return true;
    return m_item.kind == PreviewMediaKind::video &&
           m_cards.services().uploader.isUploading(m_item.id);
}

double PreviewCardView::horizontalOffset() const { return m_entry.value() + m_shake.value(); }

void PreviewCardView::setItem(const ScreenshotPreviewItem& item) {
    if (item == m_item) return;
    const bool sameCard = item.id == m_item.id;
    m_item = item;
    m_controls->setItem(m_item);
    setAccessibleName(m_item.kind == PreviewMediaKind::video ? QStringLiteral("Recording")
                                                             : QStringLiteral("Screenshot"));
    if (!sameCard) announceCopy();
    updateControls();
    update();
}

void PreviewCardView::setFront(bool isFront) {
    if (isFront == m_facts.isFront) return;
    m_facts.isFront = isFront;
    m_controls->setBarEnabled(isFront);
    // Only the front card takes the pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents, !isFront);
    if (!isFront && m_facts.isHovered) setHovered(false);
    updateControls();
}

void PreviewCardView::setPreparing(bool isPreparing) {
    if (isPreparing == m_facts.isPreparing) return;
    m_facts.isPreparing = isPreparing;
    updateControls();
}

void PreviewCardView::setShowsControls(bool showsControls) {
    if (showsControls == m_facts.showsControls) return;
    m_facts.showsControls = showsControls;
    updateControls();
}

void PreviewCardView::setStackScale(double scale) {
    if (scale == m_stackScale) return;
    m_stackScale = scale;
    update();
    m_overlay->update();
}

void PreviewCardView::setStackOpacity(double opacity) {
    if (opacity == m_stackOpacity) return;
    m_stackOpacity = opacity;
    update();
    m_overlay->update();
}

void PreviewCardView::updateControls() {
    const bool shown = controlsShown();
    if (shown && !m_controls->isVisible()) {
        m_controls->rebuild();
        m_controls->show();
    }
    m_controlsOpacity.setTarget(shown ? 1 : 0);
    m_lift.setTarget(shown && !m_facts.showsControls ? kHoverLift : 1);
    m_playBadge.setTarget(playBadgeShown() ? 1 : 0);
    m_status.setTarget(statusShown() ? 1 : 0);
    emit needsFrames();
}

void PreviewCardView::setHovered(bool hovered) {
    if (hovered == m_facts.isHovered) return;
    m_facts.isHovered = hovered;
    updateControls();
    m_cards.stack().setHovered(m_item.id, hovered);
}

void PreviewCardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_arrival != Arrival::notShown) return;
    m_arrival = Arrival::aboutToSlide;
    // The slide starts on the next turn, so the card is first laid out at its starting place.
    QPointer<PreviewCardView> self(this);
    m_scheduler.schedule(0, [self] {
        if (!self || self->m_arrival == Arrival::entered) return;
        self->m_arrival = Arrival::entered;
        self->m_entry.setTarget(0);
        emit self->needsFrames();
    });
    announceCopy();
}

void PreviewCardView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_controls->isVisible()) m_controls->update();
}

void PreviewCardView::announceCopy() {
    if (!m_item.announcesCopy) return;
    m_facts.showsCopied = true;
    m_copiedBadge.setTarget(1);
    emit needsFrames();
    QPointer<PreviewCardView> self(this);
    const foundation::Uuid id = m_item.id;
    m_scheduler.schedule(kCopiedDuration, [self, id] {
        if (!self || self->m_item.id != id) return;
        self->m_facts.showsCopied = false;
        self->m_copiedBadge.setTarget(0);
        emit self->needsFrames();
    });
}

void PreviewCardView::watchUploadFailure() {
    CloudUploadLink& uploader = m_cards.services().uploader;
    const bool failed = uploader.hasFailed(m_item.id);
    const bool became = failed && !m_facts.lastFailed;
    m_facts.lastFailed = failed;
    if (!became) return;
    // Clearing our own mark lets the next failure shake the card again.
    m_facts.lastFailed = false;
    uploader.clearFailure(m_item.id);
    shake();
}

void PreviewCardView::shake() {
    const int generation = ++*m_shakeGeneration;
    std::weak_ptr<int> token = m_shakeGeneration;
    for (size_t i = 0; i < kShakeOffsets.size(); ++i) {
        const double offset = kShakeOffsets[i];
        m_scheduler.schedule(kShakeInterval * static_cast<double>(i),
                             [this, token, generation, offset] {
                                 const auto alive = token.lock();
                                 if (!alive || *alive != generation) return;
                                 m_shake.setTarget(offset);
                                 emit needsFrames();
                             });
    }
}

bool PreviewCardView::advance(double seconds) {
    bool moving = false;
    moving |= m_entry.step(seconds, previewCardAnimation);
    moving |= m_shake.step(seconds, kShakeStep);
    moving |= m_controlsOpacity.step(seconds, kQuick);
    moving |= m_lift.step(seconds, kQuick);
    moving |= m_playBadge.step(seconds, kQuick);
    moving |= m_status.step(seconds, kQuick);
    moving |= m_copiedBadge.step(seconds, kSoftSpring);
    if (m_facts.isPreparing) {
        m_spinnerPhase = std::fmod(m_spinnerPhase + seconds, 1.0);
        moving = true;  // the spinner turns while the card is prepared
    }
    if (auto* fade = static_cast<QGraphicsOpacityEffect*>(m_controls->graphicsEffect()))
        fade->setOpacity(m_controlsOpacity.value());
    if (m_controlsOpacity.value() == 0 && !controlsShown() && m_controls->isVisible())
        m_controls->hide();
    update();
    m_overlay->update();
    return moving;
}

QTransform PreviewCardView::cardTransform() const {
    const QRectF card = cardRect();
    QTransform transform;
    // The stack's scale about the card's top centre, then the hover lift about its centre.
    transform.translate(card.center().x(), card.top());
    transform.scale(m_stackScale, m_stackScale);
    transform.translate(-card.center().x(), -card.top());
    const double lift = m_lift.value();
    transform.translate(card.center().x(), card.center().y());
    transform.scale(lift, lift);
    transform.translate(-card.center().x(), -card.center().y());
    return transform;
}

QPainterPath PreviewCardView::visualOutline() const {
    return cardTransform().map(cardOutline(cardRect()));
}

const QImage& PreviewCardView::blurredBackLayer() {
    const qint64 key = m_item.previewImage.cacheKey();
    const double ratio = devicePixelRatioF();
    if (key != m_blurredKey || ratio != m_blurredRatio) {
        // Made once per picture and screen: a card repaints at every frame of its motions.
        m_blurredKey = key;
        m_blurredRatio = ratio;
        m_blurred = QImage();
        if (!m_item.previewImage.isNull()) {
            const QImage filled = m_item.previewImage.scaled((kCardSize * ratio).toSize(),
                                                             Qt::IgnoreAspectRatio,
                                                             Qt::SmoothTransformation);
            // Blurred as the program's shadows are: a deviation of half the radius.
            m_blurred = ui::gaussianBlur(filled, kBackLayerBlurRadius / 2 * ratio);
            m_blurred.setDevicePixelRatio(ratio);
        }
    }
    return m_blurred;
}

void PreviewCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_stackOpacity);
    painter.setTransform(cardTransform());
    const bool dark = isDark();
    const QRectF card = cardRect();

    ui::paintShadow(painter, card, kCornerRadius, {Qt::black, dark ? 0.5 : 0.28, 22, {0, 10}});
    ui::paintShadow(painter, card, kCornerRadius, {Qt::black, 0.18, 2, {0, 1}});

    painter.save();
    painter.setClipPath(cardOutline(card));
    painter.fillRect(card, Qt::black);
    const QImage& back = blurredBackLayer();
    if (!back.isNull()) painter.drawImage(card, back);
    painter.fillRect(card, withAlpha(Qt::black, dark ? 0.35 : 0.18));

    const QImage& picture = m_item.previewImage;
    if (!picture.isNull()) {
        QSizeF fitted = QSizeF(picture.size()).scaled(kCardSize, Qt::KeepAspectRatio);
        QRectF front(QPointF(0, 0), fitted);
        front.moveCenter(card.center());
        // The picture's own soft shadow.
        ui::paintShadow(painter, front, 0, {Qt::black, 0.25, 6, {0, 2}});
        painter.drawImage(front, picture);
    }

    if (m_playBadge.value() > 0 && m_item.kind == PreviewMediaKind::video) {
        painter.save();
        painter.setOpacity(painter.opacity() * m_playBadge.value());
        const QRectF circle(card.center() - QPointF(21, 21), QSizeF(42, 42));
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(Qt::black, 0.40));
        painter.drawEllipse(circle);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlpha(Qt::white, 0.40), 1.0));
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        paintCardSymbol(painter, "play.fill",
                        QRectF(card.center() - QPointF(7.5 - 1, 7.5), QSizeF(15, 15)), Qt::white,
                        ui::kSymbolBold);
        painter.restore();
    }
    painter.restore();
}

void PreviewCardView::paintOverlay(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_stackOpacity);
    painter.setTransform(cardTransform());
    const QRectF card = cardRect();
    const bool dark = isDark();

    if (m_status.value() > 0) {
        painter.save();
        painter.setClipPath(cardOutline(card));
        painter.setOpacity(painter.opacity() * m_status.value());
        painter.fillRect(card, ui::tokens::scrim.resolve(ui::Appearance::dark));
        const QFont caption = ui::numberFont(11, QFont::DemiBold);
        const QFontMetricsF metrics(caption);
        QString text;
        QRectF indicator;
        if (m_facts.isPreparing) {
            text = QStringLiteral("Preparing…");
            indicator = QRectF(0, 0, 18, 18);
        } else {
            const auto progress = m_cards.services().uploader.uploadProgress(m_item.id);
            text = QStringLiteral("Uploading ") + QString::fromStdString(percentText(progress));
            indicator = QRectF(0, 0, 120, 4);
        }
        const double columnHeight = indicator.height() + 8 + metrics.height();
        const double top = card.center().y() - columnHeight / 2;
        indicator.moveTopLeft(QPointF(card.center().x() - indicator.width() / 2, top));
        if (m_facts.isPreparing) {
            painter.setPen(QPen(withAlpha(Qt::white, 0.25), 2));
            painter.drawEllipse(indicator.adjusted(1, 1, -1, -1));
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawArc(indicator.adjusted(1, 1, -1, -1),
                            static_cast<int>(-m_spinnerPhase * 360 * 16), 90 * 16);
        } else {
            const auto progress = m_cards.services().uploader.uploadProgress(m_item.id);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(Qt::white, 0.25));
            painter.drawRoundedRect(indicator, 2, 2);
            QRectF filled = indicator;
            filled.setWidth(indicator.width() * uploadBarValue(progress));
            painter.setBrush(
                ui::tokens::accent.resolve(dark ? ui::Appearance::dark : ui::Appearance::light));
            painter.drawRoundedRect(filled, 2, 2);
        }
        painter.setPen(Qt::white);
        painter.setFont(caption);
        painter.drawText(
            QRectF(card.left(), indicator.bottom() + 8, card.width(), metrics.height()),
            Qt::AlignHCenter | Qt::AlignTop, text);
        painter.restore();
    }

    const double copied = m_copiedBadge.value();
    if (copied > 0.001 && !controlsShown()) {
        painter.save();
        const QFont label = ui::interfaceFont(11, QFont::DemiBold);
        const double textWidth = QFontMetricsF(label).horizontalAdvance(QStringLiteral("Copied"));
        const double width = 9 + 9.5 + 5 + textWidth + 9;
        const QRectF badge(card.left() + 8, card.bottom() - 8 - 22, width, 22);
        const double scale = 0.9 + 0.1 * std::clamp(copied, 0.0, 1.1);
        painter.translate(badge.bottomLeft());
        painter.scale(scale, scale);
        painter.translate(-badge.bottomLeft());
        painter.setOpacity(painter.opacity() * std::clamp(copied, 0.0, 1.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(Qt::black, 0.55));
        painter.drawRoundedRect(badge, 11, 11);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlpha(Qt::white, 0.16), 0.5));
        painter.drawRoundedRect(badge.adjusted(0.25, 0.25, -0.25, -0.25), 10.75, 10.75);
        paintCardSymbol(painter, "checkmark",
                        QRectF(badge.left() + 9, badge.center().y() - 4.75, 9.5, 9.5), Qt::white,
                        ui::kSymbolBold);
        painter.setPen(Qt::white);
        painter.setFont(label);
        painter.drawText(
            QRectF(badge.left() + 9 + 9.5 + 5, badge.top(), textWidth + 2, badge.height()),
            Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Copied"));
        painter.restore();
    }

    // The inner border, then the hairline just outside the edge.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(Qt::white, dark ? 0.16 : 0.50), 1.0));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5,
                            kCornerRadius - 0.5);
    painter.setPen(QPen(withAlpha(Qt::black, dark ? 0.60 : 0.14), 0.5));
    painter.drawRoundedRect(card.adjusted(-0.25, -0.25, 0.25, 0.25), kCornerRadius + 0.25,
                            kCornerRadius + 0.25);
}

void PreviewCardView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void PreviewCardView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void PreviewCardView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !cardRect().contains(event->position())) {
        event->ignore();
        return;
    }
    m_pressPosition = event->position().toPoint();
}

void PreviewCardView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressPosition || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - *m_pressPosition).manhattanLength() <
        QApplication::startDragDistance())
        return;
    m_pressPosition.reset();
    startDrag();
}

void PreviewCardView::mouseReleaseEvent(QMouseEvent*) { m_pressPosition.reset(); }

void PreviewCardView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !cardRect().contains(event->position())) return;
    m_pressPosition.reset();
    edit();
}

void PreviewCardView::edit() { m_cards.afterCapture().open(m_item.id); }

QPixmap PreviewCardView::dragImage() const {
    const QImage& picture = m_item.previewImage;
    if (picture.isNull()) return {};
    const QSize size =
        QSizeF(picture.size()).scaled(kDragImageBounds, Qt::KeepAspectRatio).toSize();
    const double ratio = devicePixelRatioF();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 8, 8);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), picture);
    return pixmap;
}

void PreviewCardView::startDrag() {
    ScreenshotPreviewStack& stack = m_cards.stack();
    const foundation::Uuid id = m_item.id;
    if (QuickLookLink* quickLook = stack.quickLook()) quickLook->close();
    stack.setDraggingItemID(id);

    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(m_item.url.string()))});
    drag->setMimeData(data);
    const QPixmap image = dragImage();
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(static_cast<int>(image.deviceIndependentSize().width() / 2),
                                static_cast<int>(image.deviceIndependentSize().height() / 2)));
    }
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    // The stack outlives the card view, which the drop may already have removed.
    stack.endDragging(id);
}

}  // namespace preview
