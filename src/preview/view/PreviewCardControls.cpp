#include "preview/view/PreviewCardControls.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "ui/DesignTokens.h"
#include "preview/CloudUploadLink.h"
#include "preview/PreviewCards.h"
#include "ui/Motion.h"
#include "ui/ReadoutTexts.h"
#include "ui/SymbolIcons.h"

namespace preview {

namespace {

constexpr int kPadding = 8;  // around the controls' column

QColor white(double alpha) {
    QColor color(Qt::white);
    color.setAlphaF(alpha);
    return color;
}

QColor black(double alpha) {
    QColor color(Qt::black);
    color.setAlphaF(alpha);
    return color;
}


}  // namespace

std::string percentText(std::optional<double> progress) { return ui::transferPercentText(progress); }

double uploadBarValue(std::optional<double> progress) {
    const double value = progress.value_or(0);
    if (!(value > 0)) return 0;
    return std::min(value, 1.0);
}

void paintCardSymbol(QPainter& painter, std::string_view name, const QRectF& rect,
                     const QColor& color, double strokeWidth) {
    if (ui::paintSymbol(painter, name, rect, color, strokeWidth)) return;
    // Drawn on the same 24-unit grid as the symbol drawings.
    const double side = std::min(rect.width(), rect.height());
    const double unit = side / 24.0;
    const QPointF origin = rect.center() - QPointF(side / 2, side / 2);
    const auto at = [&](double x, double y) { return origin + QPointF(x * unit, y * unit); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (name == "ellipsis") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (double x : {5.0, 12.0, 19.0}) painter.drawEllipse(at(x, 12), 1.9 * unit, 1.9 * unit);
    } else if (name == "pencil") {
        QPainterPath path;
        path.moveTo(at(4, 20));
        path.lineTo(at(4, 16));
        path.lineTo(at(15, 5));
        path.lineTo(at(19, 9));
        path.lineTo(at(8, 20));
        path.closeSubpath();
        painter.drawPath(path);
        painter.drawLine(at(13, 7), at(17, 11));
    } else if (name == "arrow.down.to.line") {
        painter.drawLine(at(12, 3), at(12, 15));
        painter.drawLine(at(7, 10), at(12, 15));
        painter.drawLine(at(17, 10), at(12, 15));
        painter.drawLine(at(5, 20), at(19, 20));
    } else if (name == "link") {
        painter.drawLine(at(9, 15), at(15, 9));
        QPainterPath upper;
        upper.moveTo(at(11, 6));
        upper.arcTo(QRectF(at(11, 3), at(21, 13)), 135, -270);
        upper.lineTo(at(18, 13));
        painter.drawPath(upper);
        QPainterPath lower;
        lower.moveTo(at(13, 18));
        lower.arcTo(QRectF(at(3, 11), at(13, 21)), -45, -270);
        lower.lineTo(at(6, 11));
        painter.drawPath(lower);
    } else if (name == "arrow.up.circle") {
        painter.drawEllipse(QRectF(at(3, 3), at(21, 21)));
        painter.drawLine(at(12, 16), at(12, 8));
        painter.drawLine(at(8.5, 11.5), at(12, 8));
        painter.drawLine(at(15.5, 11.5), at(12, 8));
    }
    painter.restore();
}

// CardRoundButton -----------------------------------------------------------------------------

CardRoundButton::CardRoundButton(std::string systemImage, const std::string& help, QWidget* parent)
    : QAbstractButton(parent),
      m_systemImage(std::move(systemImage)),
      m_hover(new ui::MotionAnimation([this](double) { update(); }, 0, this)) {
    setToolTip(QString::fromStdString(help));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(24, 24);
}

bool CardRoundButton::hitButton(const QPoint& pos) const {
    const QPointF centre = QRectF(rect()).center();
    const QPointF d = QPointF(pos) - centre;
    return d.x() * d.x() + d.y() * d.y() <= 12.0 * 12.0;
}

void CardRoundButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, 24, 24);
    // The frosted material stands in as a light veil; the dark fill lies over it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.10));
    painter.drawEllipse(circle);
    painter.setBrush(black(0.35 - 0.15 * m_hover->value()));
    painter.drawEllipse(circle);
    paintCardSymbol(painter, m_systemImage, QRectF(7, 7, 10, 10), Qt::white, ui::kSymbolBold);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.22), 0.5));
    painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
}

void CardRoundButton::enterEvent(QEnterEvent* event) {
    m_hover->animateTo(1, ui::quickEase);
    QAbstractButton::enterEvent(event);
}

void CardRoundButton::leaveEvent(QEvent* event) {
    m_hover->animateTo(0, ui::quickEase);
    QAbstractButton::leaveEvent(event);
}

// PreviewCardControls ------------------------------------------------------------------------

PreviewCardControls::PreviewCardControls(PreviewCards& cards, QWidget* parent)
    : QWidget(parent), m_cards(cards) {
    setObjectName(QStringLiteral("PreviewCardControls"));
    m_dismiss = new CardRoundButton("xmark", "Dismiss (Esc)", this);
    m_dismiss->setObjectName(QStringLiteral("dismiss"));
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    m_dismiss->move(kPadding, kPadding);
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] {
        if (m_item) m_cards.stack().dismiss(m_item->id);
    });
    m_bar = new ui::HoverActionBar(this);
    m_bar->setObjectName(QStringLiteral("actionBar"));
}

void PreviewCardControls::setItem(const ScreenshotPreviewItem& item) {
    m_item = item;
    rebuild();
}

void PreviewCardControls::setBarEnabled(bool enabled) { m_bar->setEnabled(enabled); }

HoverActionButton* PreviewCardControls::addButton(std::optional<std::string> title,
                                                  std::string symbol, bool primary,
                                                  const std::string& help,
                                                  std::function<void()> action) {
    auto* button = new HoverActionButton(std::move(title), std::move(symbol), primary, help, m_bar);
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    m_barItems.push_back(button);
    return button;
}

void PreviewCardControls::rebuild() {
    // A button may be rebuilt away from inside its own click: it goes later, out of sight.
    for (QWidget* item : m_barItems) {
        item->hide();
        item->setObjectName(QString());
        item->deleteLater();
    }
    m_barItems.clear();
    if (!m_item) return;
    const foundation::Uuid id = m_item->id;
    const bool video = m_item->kind == PreviewMediaKind::video;
    CloudUploadLink& uploader = m_cards.services().uploader;
    PreviewAfterCapture& afterCapture = m_cards.afterCapture();

    if (!video && isGifCard(*m_item)) {
        addButton("Play", "play.fill", true, "Play the GIF", [&afterCapture, id] {
            afterCapture.open(id);
        })->setObjectName(QStringLiteral("play"));
    } else {
        addButton("Edit", "pencil", true, video ? "Open in Studio" : "Open in the editor",
                  [&afterCapture, id] { afterCapture.open(id); })
            ->setObjectName(QStringLiteral("edit"));
    }
    if (!video) {
        PreviewCardActions& actions = m_cards.actions();
        addButton("Save", "arrow.down.to.line", false, "Save to your folder", [&actions, id] {
            actions.save(id);
        })->setObjectName(QStringLiteral("save"));
        const bool uploading = uploader.isUploading(id);
        const bool linked = uploader.uploadedURL(id).has_value();
        if (uploader.isConfigured() || uploading || linked) {
            PreviewShareLink& shareLink = m_cards.shareLink();
            HoverActionButton* link = nullptr;
            if (uploading) {
                link = addButton(percentText(uploader.uploadProgress(id)), "arrow.up.circle", false,
                                 "Uploading - click to cancel",
                                 [&uploader, id] { uploader.cancelUpload(id); });
            } else if (linked) {
                link = addButton("Copy", "link", false, "Copy the link again",
                                 [&shareLink, id] { shareLink.copyLink(id); });
            } else {
                link = addButton("Link", "link", false, "Upload and copy a link",
                                 [&shareLink, id] { shareLink.copyLink(id); });
            }
            link->setObjectName(QStringLiteral("link"));
        }
    }
    m_barItems.push_back(new ui::HoverActionDivider(m_bar));
    HoverActionButton* more =
        addButton(std::nullopt, "ellipsis", false, "More", [this] { popUpMenu(); });
    more->setObjectName(QStringLiteral("more"));
    more->setAccessibleName(QStringLiteral("More actions"));
    for (QWidget* item : m_barItems) {
        m_bar->addItem(item);
        item->show();
    }
    layoutBar();
}

std::vector<HoverActionButton*> PreviewCardControls::barButtons() const {
    std::vector<HoverActionButton*> buttons;
    for (QWidget* item : m_barItems) {
        if (auto* button = qobject_cast<HoverActionButton*>(item)) buttons.push_back(button);
    }
    return buttons;
}

void PreviewCardControls::layoutBar() {
    m_bar->adjustSize();
    const QSize size = m_bar->sizeHint();
    m_bar->setGeometry((width() - size.width()) / 2, height() - kPadding - size.height(), size.width(), size.height());
}

void PreviewCardControls::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutBar();
}

void PreviewCardControls::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::paintHoverActionShade(painter, QRectF(rect()));
    if (!m_barItems.empty()) ui::HoverActionBar::paintShadow(painter, QRectF(m_bar->geometry()));
}

std::vector<CardMenuEntry> PreviewCardControls::menuEntries() const {
    std::vector<CardMenuEntry> entries;
    if (!m_item) return entries;
    const foundation::Uuid id = m_item->id;
    PreviewCards& cards = m_cards;
    CloudUploadLink& uploader = cards.services().uploader;
    if (m_item->kind == PreviewMediaKind::video) {
        entries.push_back({"Save", [&cards, id] { cards.actions().save(id); }});
        if (uploader.isUploading(id)) {
            entries.push_back({"Cancel Upload", [&uploader, id] { uploader.cancelUpload(id); }});
        } else if (uploader.uploadedURL(id)) {
            entries.push_back(
                {"Copy Link Again", [&cards, id] { cards.shareLink().copyLink(id); }});
        } else if (uploader.isConfigured()) {
            entries.push_back({"Copy Link", [&cards, id] { cards.shareLink().copyLink(id); }});
        }
        entries.push_back({"Copy", [&cards, id] { cards.actions().copy(id); }});
    } else {
        entries.push_back({"Copy", [&cards, id] { cards.actions().copy(id); }});
        entries.push_back({"Copy Text", [&cards, id] { cards.textCopy().copyText(id); }});
    }
    entries.push_back({"", {}});
    entries.push_back({"Move to Trash", [&cards, id] { cards.trash().moveToTrash(id); }});
    return entries;
}

void PreviewCardControls::popUpMenu() {
    if (!m_item) return;
    const foundation::Uuid id = m_item->id;
    ScreenshotPreviewStack& stack = m_cards.stack();

    QMenu menu;
    menu.setObjectName(QStringLiteral("PreviewCardMenu"));
    for (CardMenuEntry& entry : menuEntries()) {
        if (entry.title.empty()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(entry.title));
        // Runs after the menu closed, so an action that removes this card finds no menu.
        connect(action, &QAction::triggered, &menu,
                [handler = std::move(entry.handler)] { handler(); });
    }
    emit menuWillOpen();
    stack.heldItemIDs().insert(id);
    // The card may leave while the menu is open, these controls with it: only locals after this.
    menu.exec(QCursor::pos());
    stack.heldItemIDs().erase(id);
    if (stack.item(id) && !stack.dismissingItemIDs().contains(id)) stack.scheduleAutoDismiss(id);
}

}  // namespace preview
