#include "library/view/CaptureCard.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>
#include <QUrl>

#include "foundation/Date.h"
#include "library/view/CaptureHoverPreview.h"
#include "library/view/CaptureLibraryThumbnail.h"
#include "library/view/LibraryLayout.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/MonospacedDigits.h"
#include "ui/Motion.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AccessibleSelection.h"
#include "ui/widgets/AppearTransition.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/HoverActionBar.h"

namespace library {

namespace {

constexpr double kCornerRadius = 10;
constexpr double kRingOutset = 3;  // the selection ring lies this far outside the picture
constexpr double kRingRadius = 13;
constexpr double kBarInset = 8;    // the hover bar above the picture's bottom edge
constexpr double kRowInset = 6;    // the resting badges and duration from the picture's edges
constexpr double kPillHeight = 18;
constexpr double kBarRise = 6;     // the hover bar rises this far as it fades in

// A card comes in growing from 0.86 of its size about its centre as it fades in, on the quick
// animation, and goes out the same way; under reduce motion it only fades.
ui::AppearTransition::Style cardTransition() {
    return {.hiddenScale = 0.86,
            .reduced = ui::AppearTransition::Reduced::fadeOnly,
            .start = ui::AppearTransition::Start::afterFirstChange};
}

// What follows the pointer moves on this spring, or on the quick animation under reduce motion.
constexpr ui::SpringCurve kHoverSpring{0.26, 0.8, 0};

QFont systemFont(double pixelSize, QFont::Weight weight = QFont::Normal) {
    return ui::interfaceFont(pixelSize, weight);
}

// Captions are plain text: a name such as "<b>x</b>" must never read as markup.
QString plain(const std::string& text) { return QString::fromStdString(text); }

// A plain-text tooltip: Qt would read "<…>" in a name as markup.
QString plainTip(const QString& text) {
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// The resting row's pill: black at 0.55 over the thin material, with a faint white edge drawn
// inside.
void paintPill(QPainter& painter, const QRectF& pill) {
    const double r = pill.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::kUltraThinMaterialVeil);
    painter.drawRoundedRect(pill, r, r);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.55F));
    painter.drawRoundedRect(pill, r, r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12F), 0.5));
    painter.drawRoundedRect(pill.adjusted(0.25, 0.25, -0.25, -0.25), r - 0.25, r - 0.25);
}

}  // namespace

// Everything the card draws over its picture, above the thumbnail child.
class CaptureCardOverlay : public QWidget {
public:
    explicit CaptureCardOverlay(CaptureCard* card) : QWidget(card), m_card(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), m_card->overlayPicture(painter.device()->devicePixelRatioF()));
    }

private:
    CaptureCard* m_card;
};

// The accent ring of a selected card, a sibling of the card in the grid so that it can lie
// just outside the picture. Never takes a click.
class CaptureCardRing : public QWidget {
public:
    explicit CaptureCardRing(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    // Shown at this opacity: it fades with the selection.
    void setOpacity(double opacity) {
        m_opacity = opacity;
        setVisible(opacity > 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity);
        painter.setPen(QPen(ui::tokens::accent.resolve(ui::appearanceFor(this)), 2));
        painter.setBrush(Qt::NoBrush);
        // Drawn inside the shape's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRingRadius - 1, kRingRadius - 1);
    }

private:
    double m_opacity = 0;
};

namespace {

// The card as one accessibility element: its label, whether it is selected, and its two
// actions; the picture, the texts and the hover buttons are not exposed on their own.
class CaptureCardAccessible : public QAccessibleWidget {
public:
    explicit CaptureCardAccessible(CaptureCard* card) : QAccessibleWidget(card, QAccessible::ListItem) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        const CaptureLibraryItem& item = card()->item();
        return plain(item.displayTitle() + ", " + item.kindLabel() + ", " + item.detailText());
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = card()->isSelected();
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QStringList actionNames() const override { return {QStringLiteral("Edit"), QStringLiteral("Copy")}; }
    void doAction(const QString& name) override {
        if (name == QStringLiteral("Edit")) emit card()->actionRequested(CaptureLibraryAction::edit);
        if (name == QStringLiteral("Copy")) emit card()->actionRequested(CaptureLibraryAction::copy);
    }

private:
    CaptureCard* card() const { return static_cast<CaptureCard*>(widget()); }
};

QAccessibleInterface* cardAccessible(const QString&, QObject* object) {
    auto* card = qobject_cast<CaptureCard*>(object);
    return card ? new CaptureCardAccessible(card) : nullptr;
}

}  // namespace

CaptureCard::CaptureCard(CaptureLibraryThumbnails& thumbnails, QWidget* parent)
    : QWidget(parent), m_thumbnail(new CaptureLibraryThumbnail(thumbnails, this)) {
    static const bool accessible = (QAccessible::installFactory(cardAccessible), true);
    (void)accessible;
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // Clicks on the picture reach the card.
    m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_thumbnail->lower();
    m_thumbnail->setCornerRadius(kCornerRadius);
    m_overlay = new CaptureCardOverlay(this);
    if (parent) m_ring = new CaptureCardRing(parent);
    m_renameField = new QLineEdit(this);
    m_renameField->setPlaceholderText(QStringLiteral("Name"));
    m_renameField->setFrame(false);
    // A file dropped on it is the Library's to add, not text for the name.
    m_renameField->setAcceptDrops(false);
    m_renameField->hide();
    m_renameField->installEventFilter(this);
    connect(m_renameField, &QLineEdit::textEdited, this, &CaptureCard::renameTextEdited);
    connect(m_renameField, &QLineEdit::returnPressed, this, &CaptureCard::commitRenameRequested);
    const auto repaint = [this](double) { update(); };
    m_hoverMotion = new ui::MotionAnimation(repaint, 0, this);
    m_controlsMotion = new ui::MotionAnimation(
        [this](double value) {
            placeHoverBar();
            if (m_hoverPreview) m_hoverPreview->setFade(std::clamp(value, 0.0, 1.0));
            // The hover video goes once it has faded out.
            if (value <= 0) updateHoverPreview();
            update();
        },
        0, this);
    m_selectedMotion = new ui::MotionAnimation(
        [this](double) {
            updateRing();
            update();
        },
        0, this);
    m_selectingMotion = new ui::MotionAnimation(repaint, 0, this);
    m_entrance = new ui::AppearTransition(this, cardTransition());
    m_entrance->setOnStep([this] { updateRing(); });
    setCardWidth(m_width);
}

CaptureCard::~CaptureCard() { delete m_ring; }

CaptureCard::Motion CaptureCard::motion() const {
    // The spring overshoots a little; what is drawn stays within its two states.
    const auto unit = [](const ui::MotionAnimation* motion) { return std::clamp(motion->value(), 0.0, 1.0); };
    return {.hover = unit(m_hoverMotion),
            .controls = unit(m_controlsMotion),
            .selected = unit(m_selectedMotion),
            .selecting = unit(m_selectingMotion)};
}

void CaptureCard::settleMotion() {
    animateStates(true);
    m_entrance->settle();
}

void CaptureCard::playEntrance() { m_entrance->playIn(); }

CaptureCard::Entrance CaptureCard::entrance() const {
    // At rest the card is drawn whole.
    if (!m_entrance || !m_entrance->isMoving()) return {};
    return {.opacity = m_entrance->opacity(), .scale = m_entrance->scale()};
}

void CaptureCard::playExit() {
    if (!parentWidget() || !isVisible()) return;
    new CaptureCardExit(*this);
}

CaptureCardExit::CaptureCardExit(CaptureCard& card) : ui::LeavingPicture(card, cardTransition()) {}

double CaptureCardExit::opacity() const { return transition().opacity(); }

double CaptureCardExit::scale() const { return transition().scale(); }

void CaptureCard::updateRing() {
    if (m_ring) m_ring->setOpacity(motion().selected * entrance().opacity);
}

void CaptureCard::animateStates(bool atOnce) {
    const bool reduceMotion = ui::editorReduceMotion();
    // A card that isn't on screen yet starts where its state is.
    atOnce = atOnce || !isVisible();
    const auto move = [atOnce](ui::MotionAnimation* motion, bool on, ui::MotionValue::Curve curve, bool reduce,
                               std::optional<ui::MotionValue::Curve> reduced) {
        if (atOnce) motion->jumpTo(on ? 1 : 0);
        else motion->animateTo(on ? 1 : 0, curve, reduce, reduced);
    };
    move(m_hoverMotion, m_hovering, kHoverSpring, reduceMotion, ui::quickEase);
    move(m_controlsMotion, showsHoverControls(), kHoverSpring, reduceMotion, ui::quickEase);
    move(m_selectedMotion, m_selected, ui::quickEase, false, std::nullopt);
    move(m_selectingMotion, m_selecting, ui::quickEase, false, std::nullopt);
}

void CaptureCard::buildHoverBar(const QString& primaryTitle, const char* primarySymbol, bool copyTitled) {
    // The buttons size themselves from their titles: the bar is made again when one changes.
    delete m_bar;
    m_bar = new ui::HoverActionBar(this);
    m_primary = new ui::HoverActionButton(primaryTitle.toStdString(), primarySymbol, true,
                                          (primaryTitle + QStringLiteral("  (double-click)")).toStdString(), m_bar);
    m_copy = new ui::HoverActionButton(copyTitled ? std::optional<std::string>("Copy") : std::nullopt, "doc.on.doc",
                                       false, "Copy  Ctrl+C", m_bar);
    m_more = new ui::HoverActionButton(std::nullopt, "ellipsis", false, "More", m_bar);
    m_more->setAccessibleName(QStringLiteral("More actions"));
    for (ui::HoverActionButton* button : {m_primary, m_copy, m_more}) {
        m_bar->addItem(button);
        // Their tooltips show below the card too, so none covers the bar.
        button->installEventFilter(this);
    }
    connect(m_primary, &QAbstractButton::clicked, this, [this] { emit actionRequested(CaptureLibraryAction::edit); });
    connect(m_copy, &QAbstractButton::clicked, this, [this] { emit actionRequested(CaptureLibraryAction::copy); });
    connect(m_more, &QAbstractButton::clicked, this, [this] {
        const std::unique_ptr<QMenu> menu = makeActionMenu();
        menu->exec(m_more->mapToGlobal(QPoint(0, m_more->height() + 2)));
    });
}

void CaptureCard::updateHoverBar() {
    const bool plays = m_item.isPlayable();
    const QString title = plays ? QStringLiteral("Play") : QStringLiteral("Edit");
    const char* symbol = plays ? "play.fill" : m_item.isVideo ? "film" : "pencil";
    const bool copyTitled = copyShowsTitle();
    if (!m_bar || m_primary->text() != title || m_primary->systemImage() != symbol ||
        m_copy->text().isEmpty() == copyTitled) {
        buildHoverBar(title, symbol, copyTitled);
    }
    m_bar->adjustSize();
    placeHoverBar();
    m_bar->raise();
}

void CaptureCard::placeHoverBar() {
    if (!m_bar) return;
    const double shown = m_controlsMotion ? std::clamp(m_controlsMotion->value(), 0.0, 1.0) : 0;
    const QRectF thumb = thumbnailRect();
    const QSize size = m_bar->sizeHint();
    m_bar->setGeometry(qRound(thumb.center().x() - size.width() / 2.0),
                       qRound(thumb.bottom() - kBarInset - size.height() + kBarRise * (1 - shown)), size.width(),
                       size.height());
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_bar->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(m_bar);
        m_bar->setGraphicsEffect(fade);
    }
    fade->setOpacity(shown);
    fade->setEnabled(shown < 1);
    // Shown from the moment the controls are, and while it fades out; only the shown bar is pressed.
    const bool controls = showsHoverControls();
    m_bar->setVisible(controls || shown > 0);
    m_bar->setAttribute(Qt::WA_TransparentForMouseEvents, !controls);
}

void CaptureCard::setItem(const CaptureLibraryItem& item) {
    if (item == m_item) return;
    m_item = item;
    m_thumbnail->setItem(item);
    setToolTip(plainTip(plain(item.name + "\n" + item.kindLabel() + " \u00B7 " + item.detailText())));
    updateHoverBar();
    updateHoverPreview();
    update();
}

void CaptureCard::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    animateStates();
    ui::announceSelectedChanged(this);
    update();
}

void CaptureCard::setSelecting(bool selecting) {
    if (selecting == m_selecting) return;
    m_selecting = selecting;
    animateStates();
    updateHoverBar();
    updateHoverPreview();
    update();
}

void CaptureCard::setRenaming(bool renaming, const QString& text) {
    if (renaming == m_renaming && (!renaming || m_renameField->text() == text)) return;
    const bool started = renaming && !m_renaming;
    m_renaming = renaming;
    if (!renaming && m_renameField->hasFocus()) {
        // The keys go back to the grid the card stands in, not on to the next control.
        for (QWidget* holder = parentWidget(); holder; holder = holder->parentWidget()) {
            if (holder->focusPolicy() & Qt::ClickFocus) {
                holder->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    m_renameField->setVisible(renaming);
    if (renaming && m_renameField->text() != text) m_renameField->setText(text);
    if (started) {
        styleRenameField();
        m_renameField->setFocus();
        m_renameField->selectAll();
    }
    animateStates();
    updateHoverBar();
    updateHoverPreview();
    update();
}

void CaptureCard::styleRenameField() {
    const ui::Appearance look = ui::appearanceFor(this);
    const auto rgba = [](const QColor& c) {
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    m_renameField->setFont(systemFont(12, QFont::Medium));
    m_renameField->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; border-radius: 4px; "
                       "padding: 0 3px; }")
            .arg(rgba(ui::tokens::ink.resolve(look)), rgba(ui::tokens::ink.resolve(look, 0.12)),
                 rgba(ui::tokens::accent.resolve(look))));
}

void CaptureCard::setCardWidth(double width) {
    m_width = width;
    setFixedSize(qRound(width), qRound(cardHeight(width)));
    layoutChildren();
    updateHoverBar();
}

bool CaptureCard::copyShowsTitle() const { return m_width >= kCopyTitleMinWidth; }

QRectF CaptureCard::thumbnailRect() const { return {0, 0, m_width, cardThumbnailHeight(m_width)}; }

QRectF CaptureCard::linkBadgeRect() const {
    const QRectF thumb = thumbnailRect();
    // The pill holds the symbol alone: 6 on each side of it.
    return {thumb.left() + kRowInset, thumb.bottom() - kRowInset - kPillHeight, 6 + 10 + 6, kPillHeight};
}

QString CaptureCard::subtitle() const { return plain(m_item.gridSubtitle()); }

CaptureCard::Tip CaptureCard::toolTipAt(QPoint point) const {
    if (showsHoverControls()) {
        if (m_bar->geometry().contains(point)) return {};
        // Above the bar, so that moving onto a button brings that button's tooltip.
        return {toolTip(), QRect(0, 0, width(), m_bar->geometry().top())};
    }
    const QRect badge = linkBadgeRect().toAlignedRect();
    if (m_item.cloudURL && badge.contains(point)) return {QStringLiteral("Has a share link"), badge};
    return {toolTip(), rect()};
}

QPoint CaptureCard::toolTipPosition(QPoint point) const {
    // Qt shows a tooltip 16 points below the position it is given.
    return mapToGlobal(QPoint(point.x(), height() - 16 + 4));
}

void CaptureCard::showTip(QPoint point, const QString& text, QRect area) {
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(toolTipPosition(point), text, this, area);
}

bool CaptureCard::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const Tip tip = toolTipAt(help->pos());
    if (tip.text.isEmpty()) event->ignore();
    showTip(help->pos(), tip.text, tip.area);
    return true;
}

void CaptureCard::layoutChildren() {
    const QRectF thumb = thumbnailRect();
    m_thumbnail->setGeometry(thumb.toAlignedRect());
    if (m_hoverPreview) m_hoverPreview->setGeometry(thumb.toAlignedRect());
    m_overlay->setGeometry(rect());
    m_renameField->setGeometry(0, qRound(thumb.bottom() + 8), qRound(m_width), 18);
    m_renameField->raise();
    if (m_ring) {
        m_ring->setGeometry(QRectF(thumb.translated(pos())).adjusted(-kRingOutset, -kRingOutset, kRingOutset, kRingOutset)
                                .toAlignedRect());
        m_ring->stackUnder(this);
    }
}

void CaptureCard::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    layoutChildren();
}

void CaptureCard::paintEvent(QPaintEvent*) {}

void CaptureCard::update() {
    m_overlayStale = true;
    QWidget::update();
    m_overlay->update();
}

CaptureCardEdge captureCardEdge(bool hovering) { return {.opacity = hovering ? 0.18 : 0.09, .width = 1}; }

const QImage& CaptureCard::overlayPicture(double devicePixelRatio) {
    const ui::Appearance look = ui::appearanceFor(this);
    const QDate today = QDate::currentDate();
    const QSize pixels = (QSizeF(size()) * devicePixelRatio).toSize();
    if (!m_overlayStale && look == m_overlayLook && today == m_overlayDay && m_overlayPicture.size() == pixels &&
        m_overlayPicture.devicePixelRatio() == devicePixelRatio) {
        return m_overlayPicture;
    }
    if (pixels.isEmpty()) return m_overlayPicture = QImage();
    if (m_overlayPicture.size() != pixels) m_overlayPicture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_overlayPicture.setDevicePixelRatio(devicePixelRatio);
    m_overlayPicture.fill(Qt::transparent);
    QPainter painter(&m_overlayPicture);
    paintOverlay(painter, look);
    m_overlayStale = false;
    m_overlayLook = look;
    m_overlayDay = today;
    return m_overlayPicture;
}

void CaptureCard::paintOverlay(QPainter& painter, ui::Appearance look) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ui::tokens::accent.resolve(look);
    const QRectF thumb = thumbnailRect();
    QPainterPath rounded;
    rounded.addRoundedRect(thumb, kCornerRadius, kCornerRadius);
    // Each part is drawn as far as its change has come: the hover controls fade in as the
    // resting row fades out; the dimming and the check follow the selection and its mode.
    const Motion shown = motion();

    // The picture itself is the child widget; everything here lies over or around it.
    painter.save();
    painter.setClipPath(rounded);
    if (shown.controls > 0) {
        painter.setOpacity(shown.controls);
        ui::paintHoverActionShade(painter, thumb);
    }
    const double dim = shown.selecting * (1 - shown.selected) * (1 - shown.controls);
    if (dim > 0) painter.fillRect(thumb, QColor::fromRgbF(0, 0, 0, static_cast<float>(0.12 * dim)));

    // Resting row: the share-link badge at the left, a video's duration at the right.
    const bool isGif = m_item.pathExtension() == "gif";
    const bool resting = shown.controls < 1;
    painter.setOpacity(1 - shown.controls);
    if (resting && m_item.cloudURL) {
        const QRectF badge = linkBadgeRect();
        paintPill(painter, badge);
        ui::paintSymbol(painter, "link", QRectF(badge.left() + 6, badge.center().y() - 5, 10, 10), Qt::white);
    }
    if (resting && m_item.isVideo && !isGif) {
        const QFont durationFont = ui::monospacedDigits(systemFont(10, QFont::DemiBold));
        const QString duration = plain(m_item.durationText());
        constexpr double kPlay = 7;
        const double width = 6 + kPlay + 3 + ui::InterfaceTextMetrics(durationFont).horizontalAdvance(duration) + 6;
        const QRectF pill(thumb.right() - kRowInset - width, thumb.bottom() - kRowInset - kPillHeight, width, kPillHeight);
        paintPill(painter, pill);
        ui::paintSymbol(painter, "play.fill", QRectF(pill.left() + 6, pill.center().y() - kPlay / 2, kPlay, kPlay),
                        Qt::white);
        painter.setPen(Qt::white);
        ui::drawInterfaceText(painter, pill.adjusted(6 + kPlay + 3, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, duration,
                              durationFont);
    }
    painter.restore();

    // The hover bar's shadow, under the bar.
    if (shown.controls > 0 && m_bar && m_bar->isVisible()) {
        painter.save();
        painter.setOpacity(shown.controls);
        ui::HoverActionBar::paintShadow(painter, QRectF(m_bar->geometry()));
        painter.restore();
    }

    // Selection check in selection mode: 24 across, 8 in from the corner, a faint shadow under
    // it; it fades in growing from 0.6 of its size about its centre.
    if (shown.selecting > 0) {
        painter.save();
        const QRectF check(thumb.left() + 8, thumb.top() + 8, 24, 24);
        const double scale = 0.6 + 0.4 * shown.selecting;
        painter.translate(check.center());
        painter.scale(scale, scale);
        painter.translate(-check.center());
        painter.setOpacity(shown.selecting);
        ui::paintShadow(painter, check, check.width() / 2, {Qt::black, 0.3, 2, QPointF(0, 1)});
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(0.25 * (1 - shown.selected))));
        painter.drawEllipse(check);
        QColor fill = accent;
        fill.setAlphaF(static_cast<float>(shown.selected));
        painter.setBrush(fill);
        painter.drawEllipse(check);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(check.adjusted(1, 1, -1, -1));
        if (shown.selected > 0) {
            painter.setOpacity(shown.selecting * shown.selected);
            ui::paintSymbol(painter, "checkmark", check.adjusted(6.5, 6.5, -6.5, -6.5), Qt::white);
        }
        painter.restore();
    }

    // The border, 1 wide inside the picture's edge; darker under the pointer.
    painter.setBrush(Qt::NoBrush);
    const CaptureCardEdge calm = captureCardEdge(false);
    const CaptureCardEdge edge = captureCardEdge(true);
    painter.setPen(QPen(ui::tokens::ink.resolve(look, calm.opacity + (edge.opacity - calm.opacity) * shown.hover),
                        edge.width));
    const double inset = edge.width / 2;
    painter.drawRoundedRect(thumb.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset, kCornerRadius - inset);

    // Title and second line.
    if (!m_renaming) {
        painter.setPen(ui::tokens::ink.resolve(look, 0.88 + 0.12 * std::max(shown.hover, shown.selected)));
        const QFont titleFont = systemFont(12, QFont::DemiBold);
        const QRectF titleRect(2, thumb.bottom() + 8, m_width - 4, 15);
        ui::drawInterfaceText(painter, titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                              ui::InterfaceTextMetrics(titleFont).elidedText(
                                  plain(m_item.cardTitle(foundation::Date::now())), Qt::ElideMiddle, titleRect.width()),
                              titleFont);
    }
    painter.setPen(ui::tokens::ink.resolve(look, 0.48));
    const QFont subtitleFont = ui::monospacedDigits(systemFont(11));
    const QRectF subtitleRect(2, thumb.bottom() + 26, m_width - 4, 13);
    ui::drawInterfaceText(painter, subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          ui::InterfaceTextMetrics(subtitleFont).elidedText(subtitle(), Qt::ElideRight, subtitleRect.width()),
                          subtitleFont);
}

void CaptureCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressPoint = event->position();
    emit selectRequested(event->modifiers());
}

std::unique_ptr<QMimeData> CaptureCard::dragData(const CaptureLibraryItem& item) {
    const std::optional<fs::path> url = item.dragURL();
    if (!url) return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(url->string()))});
    return data;
}

void CaptureCard::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressPoint || !(event->buttons() & Qt::LeftButton) || m_renaming) return;
    if ((event->position() - *m_pressPoint).manhattanLength() < QApplication::startDragDistance()) return;
    m_pressPoint.reset();
    // A capture with nothing to offer starts no drag: the drop target gets nothing.
    std::unique_ptr<QMimeData> data = dragData(m_item);
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    const QPixmap picture = m_thumbnail->grab();
    if (!picture.isNull()) drag->setPixmap(picture.scaledToWidth(std::min(160, picture.width()), Qt::SmoothTransformation));
    drag->exec(Qt::CopyAction);
}

void CaptureCard::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (m_selecting) {
        emit selectRequested(event->modifiers());
        return;
    }
    emit actionRequested(CaptureLibraryAction::edit);
}

std::unique_ptr<QMenu> CaptureCard::makeActionMenu() {
    auto menu = std::make_unique<QMenu>(this);
    const auto add = [&](CaptureLibraryAction action, const QString& text) {
        QAction* item = menu->addAction(text);
        connect(item, &QAction::triggered, this, [this, action] { emit actionRequested(action); });
        return item;
    };
    // The key that opens the selected capture from the grid.
    QAction* open = add(CaptureLibraryAction::edit, m_item.isPlayable() ? QStringLiteral("Play") : QStringLiteral("Edit"));
    open->setShortcut(kOpenCaptureKey);
    open->setShortcutVisibleInContextMenu(true);
    add(CaptureLibraryAction::preview, QStringLiteral("Quick Look"));
    menu->addSeparator();
    add(CaptureLibraryAction::copy, QStringLiteral("Copy"));
    // A link is offered where there is one, or where an upload can make one.
    if (m_item.cloudURL) {
        add(CaptureLibraryAction::copyLink, QStringLiteral("Copy Link Again"));
    } else if (m_uploadsConfigured && m_uploadsConfigured()) {
        add(CaptureLibraryAction::copyLink, QStringLiteral("Copy Link"));
    }
    menu->addSeparator();
    add(CaptureLibraryAction::rename, QStringLiteral("Rename"));
    add(CaptureLibraryAction::exportItems, QStringLiteral("Export\u2026"));
    add(CaptureLibraryAction::reveal, QStringLiteral("Show in Files"));
    menu->addSeparator();
    add(CaptureLibraryAction::trash, QStringLiteral("Move to Trash"));
    return menu;
}

void CaptureCard::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu = makeActionMenu();
    menu->exec(event->globalPos());
}

void CaptureCard::enterEvent(QEnterEvent*) {
    m_hovering = true;
    animateStates();
    updateHoverBar();
    updateHoverPreview();
    update();
}

void CaptureCard::leaveEvent(QEvent*) {
    m_hovering = false;
    animateStates();
    updateHoverBar();
    updateHoverPreview();
    update();
}

void CaptureCard::setHoverPlayback(const ui::MoviePlayback* playback) {
    delete m_hoverPreview;
    m_hoverPreview = nullptr;
    if (!playback) return;
    m_hoverPreview = new CaptureHoverPlayerView(*playback, this);
    m_hoverPreview->setCornerRadius(kCornerRadius);
    m_hoverPreview->stackUnder(m_overlay);
    layoutChildren();
    updateHoverPreview();
}

void CaptureCard::updateHoverPreview() {
    if (!m_hoverPreview) return;
    const auto movie = m_item.previewURL();
    const bool reduceMotion = ui::editorReduceMotion();
    if (showsHoverControls() && !reduceMotion && movie) {
        m_hoverPreview->show();
        m_hoverPreview->showMovie(*movie);
    } else if (reduceMotion || !movie || m_hoverPreview->movie() != movie || m_controlsMotion->value() <= 0) {
        m_hoverPreview->stop();
        m_hoverPreview->hide();
    }
    // Otherwise the movie fades out with the hover controls and then goes.
}

bool CaptureCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_renameField) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            emit cancelRenameRequested();
            return true;
        }
        // A popup (the field's own Cut/Copy/Paste menu, a card's menu) borrows the keys and gives
        // them back: the name is still being typed.
        if (event->type() == QEvent::FocusOut && m_renaming &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            emit commitRenameRequested();
        }
    }
    if (event->type() == QEvent::ToolTip) {
        if (auto* button = qobject_cast<ui::HoverActionButton*>(watched); button && button->parent() == m_bar) {
            const QRect area(button->mapTo(this, QPoint(0, 0)), button->size());
            showTip(area.center(), button->toolTip(), area);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace library
