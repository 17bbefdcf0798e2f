#include "library/view/CaptureCard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QUrl>

#include "foundation/Date.h"
#include "library/view/CaptureHoverPreview.h"
#include "library/view/CaptureLibraryThumbnail.h"
#include "library/view/LibraryLayout.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"

namespace library {

namespace {

constexpr double kCornerRadius = 10;

QFont systemFont(double pixelSize, QFont::Weight weight = QFont::Normal) {
    return ui::interfaceFont(pixelSize, weight);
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

namespace {

// Captions are plain text: a name such as "<b>x</b>" must never read as markup.
QString plain(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CaptureCard::CaptureCard(CaptureLibraryThumbnails& thumbnails, QWidget* parent)
    : QWidget(parent), m_thumbnail(new CaptureLibraryThumbnail(thumbnails, this)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // Clicks on the picture reach the card.
    m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_thumbnail->lower();
    m_overlay = new CaptureCardOverlay(this);
    m_renameField = new QLineEdit(this);
    m_renameField->hide();
    m_renameField->installEventFilter(this);
    connect(m_renameField, &QLineEdit::textEdited, this, &CaptureCard::renameTextEdited);
    connect(m_renameField, &QLineEdit::returnPressed, this, &CaptureCard::commitRenameRequested);
    setCardWidth(m_width);
}

void CaptureCard::setItem(const CaptureLibraryItem& item) {
    if (item == m_item) return;
    m_item = item;
    m_thumbnail->setItem(item);
    // A plain-text tooltip: Qt would read "<…>" in a name as markup.
    setToolTip(QStringLiteral("<p style='white-space:pre'>") + plain(item.displayTitle()).toHtmlEscaped() +
               QStringLiteral("</p>"));
    updateHoverPreview();
    update();
}

void CaptureCard::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

void CaptureCard::setSelecting(bool selecting) {
    if (selecting == m_selecting) return;
    m_selecting = selecting;
    updateHoverPreview();
    update();
}

void CaptureCard::setRenaming(bool renaming, const QString& text) {
    if (renaming == m_renaming && (!renaming || m_renameField->text() == text)) return;
    const bool started = renaming && !m_renaming;
    m_renaming = renaming;
    m_renameField->setVisible(renaming);
    if (renaming && m_renameField->text() != text) m_renameField->setText(text);
    if (started) {
        m_renameField->setFocus();
        m_renameField->selectAll();
    }
    updateHoverPreview();
    update();
}

void CaptureCard::setCardWidth(double width) {
    m_width = width;
    setFixedSize(qRound(width), qRound(cardHeight(width)));
    layoutChildren();
}

bool CaptureCard::copyShowsTitle() const { return m_width >= kCopyTitleMinWidth; }

QRectF CaptureCard::thumbnailRect() const { return {0, 0, m_width, cardThumbnailHeight(m_width)}; }

CaptureCard::Tip CaptureCard::toolTipAt(QPoint point) const {
    const QRect primary = primaryButtonRect().toAlignedRect();
    const QRect copy = copyButtonRect().toAlignedRect();
    if (showsHoverControls()) {
        if (primary.contains(point)) {
            return {m_item.isPlayable() ? QStringLiteral("Play  (double-click)") : QStringLiteral("Edit  (double-click)"),
                    primary};
        }
        if (copy.contains(point)) return {QStringLiteral("Copy  Ctrl+C"), copy};
        // Above the bar, so that moving onto a button brings that button's tooltip.
        if (point.y() < primary.top()) return {toolTip(), QRect(0, 0, width(), primary.top())};
        return {};
    }
    return {toolTip(), rect()};
}

QPoint CaptureCard::toolTipPosition(QPoint point) const {
    // Qt shows a tooltip 16 points below the position it is given.
    return mapToGlobal(QPoint(point.x(), height() - 16 + 4));
}

bool CaptureCard::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const Tip tip = toolTipAt(help->pos());
    if (tip.text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(toolTipPosition(help->pos()), tip.text, this, tip.area);
    return true;
}

QRectF CaptureCard::primaryButtonRect() const {
    const QRectF thumb = thumbnailRect();
    return {thumb.left() + 8, thumb.bottom() - 34, 64, 26};
}

QRectF CaptureCard::copyButtonRect() const {
    const QRectF thumb = thumbnailRect();
    const double width = copyShowsTitle() ? 64 : 26;
    return {thumb.right() - 8 - width, thumb.bottom() - 34, width, 26};
}

void CaptureCard::layoutChildren() {
    const QRectF thumb = thumbnailRect();
    m_thumbnail->setGeometry(thumb.toAlignedRect());
    if (m_hoverPreview) m_hoverPreview->setGeometry(thumb.toAlignedRect());
    m_overlay->setGeometry(rect());
    m_renameField->setGeometry(0, qRound(thumb.bottom() + 6), qRound(m_width), 22);
    m_renameField->raise();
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
    const QColor ink = ui::tokens::ink.resolve(look);
    const QColor accent = ui::tokens::accent.resolve(look);
    const QRectF thumb = thumbnailRect();
    QPainterPath rounded;
    rounded.addRoundedRect(thumb, kCornerRadius, kCornerRadius);

    // The picture itself is the child widget; everything here lies over or around it.
    painter.save();
    painter.setClipPath(rounded);
    if (showsHoverControls()) {
        painter.fillRect(thumb, QColor(0, 0, 0, 90));
    } else if (m_selecting && !m_selected) {
        painter.fillRect(thumb, QColor(0, 0, 0, 31));
    }
    painter.restore();

    // Kind tag, top left.
    const CaptureKindTag tag = kindTag(m_item);
    painter.setFont(systemFont(8.5, QFont::DemiBold));
    const double tagWidth = painter.fontMetrics().horizontalAdvance(plain(tag.title)) + 26;
    const QRectF tagRect(thumb.left() + 6 + (m_selecting ? 26 : 0), thumb.top() + 6, tagWidth, 17);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawRoundedRect(tagRect, 8.5, 8.5);
    ui::paintSymbol(painter, tag.symbol, QRectF(tagRect.left() + 5, tagRect.top() + 3, 11, 11), tag.tint);
    painter.setPen(Qt::white);
    ui::drawInterfaceText(painter, tagRect.adjusted(19, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, plain(tag.title), painter.font());

    // Resting row: link badge and a video's duration.
    const bool isGif = m_item.pathExtension() == "gif";
    if (!showsHoverControls() && m_item.isVideo && !isGif) {
        painter.setFont(systemFont(9, QFont::DemiBold));
        const QString duration = plain(m_item.durationText());
        const double width = painter.fontMetrics().horizontalAdvance(duration) + 12;
        const QRectF pill(thumb.right() - 6 - width, thumb.bottom() - 23, width, 17);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawRoundedRect(pill, 8.5, 8.5);
        painter.setPen(Qt::white);
        ui::drawInterfaceText(painter, pill, Qt::AlignCenter, duration, painter.font());
    }
    if (!showsHoverControls() && m_item.cloudURL) {
        const QRectF badge(thumb.left() + 6, thumb.bottom() - 23, 17, 17);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawEllipse(badge);
        ui::paintSymbol(painter, "link", badge.adjusted(3, 3, -3, -3), Qt::white);
    }

    // Hover bar: Edit or Play, and Copy.
    if (showsHoverControls()) {
        painter.setFont(systemFont(10.5, QFont::DemiBold));
        const auto button = [&](const QRectF& rect, const char* symbol, const QString& title) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 235));
            painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
            const double symbolLeft = title.isEmpty() ? rect.center().x() - 6 : rect.left() + 8;
            ui::paintSymbol(painter, symbol, QRectF(symbolLeft, rect.center().y() - 6, 12, 12), QColor(22, 22, 26));
            if (!title.isEmpty()) {
                painter.setPen(QColor(22, 22, 26));
                ui::drawInterfaceText(painter, rect.adjusted(24, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, title, painter.font());
            }
        };
        const bool plays = m_item.isPlayable();
        button(primaryButtonRect(), plays ? "play.fill" : "pencil", plays ? "Play" : "Edit");
        button(copyButtonRect(), "doc.on.doc", copyShowsTitle() ? QStringLiteral("Copy") : QString());
    }

    // Selection check in selection mode.
    if (m_selecting) {
        const QRectF check(thumb.left() + 6, thumb.top() + 5, 20, 20);
        ui::paintShadow(painter, check, check.width() / 2, {Qt::black, 0.3, 2, QPointF(0, 1)});
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(m_selected ? accent : QColor(0, 0, 0, 60));
        painter.drawEllipse(check);
        if (m_selected) ui::paintSymbol(painter, "checkmark", check.adjusted(4, 4, -4, -4), Qt::white);
    }

    // Border and selection ring.
    painter.setBrush(Qt::NoBrush);
    // A 1-point edge inside the picture keeps a dark recording's card apart from a dark page.
    const CaptureCardEdge edge = captureCardEdge(m_hovering);
    painter.setPen(QPen(ui::tokens::ink.resolve(look, edge.opacity), edge.width));
    const double inset = edge.width / 2;
    painter.drawRoundedRect(thumb.adjusted(inset, inset, -inset, -inset), kCornerRadius, kCornerRadius);
    if (m_selected) {
        painter.setPen(QPen(accent, 2.5));
        painter.drawRoundedRect(thumb.adjusted(1.25, 1.25, -1.25, -1.25), kCornerRadius - 1, kCornerRadius - 1);
    }

    // Title and date line.
    if (!m_renaming) {
        painter.setPen(ink);
        painter.setFont(systemFont(11.5, QFont::DemiBold));
        const QRectF titleRect(2, thumb.bottom() + 8, m_width - 4, 15);
        ui::drawInterfaceText(painter, titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(plain(m_item.cardTitle(foundation::Date::now())), Qt::ElideMiddle,
                                                          static_cast<int>(titleRect.width())), painter.font());
    }
    painter.setPen(ui::tokens::ink.resolve(look, 0.5));
    painter.setFont(systemFont(10));
    const QRectF detailRect(2, thumb.bottom() + 25, m_width - 4, 13);
    ui::drawInterfaceText(painter, detailRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(plain(m_item.detailText()), Qt::ElideRight,
                                                      static_cast<int>(detailRect.width())), painter.font());
}

void CaptureCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressPoint = event->position();
    if (showsHoverControls()) {
        if (primaryButtonRect().contains(event->position())) {
            emit actionRequested(CaptureLibraryAction::edit);
            return;
        }
        if (copyButtonRect().contains(event->position())) {
            emit actionRequested(CaptureLibraryAction::copy);
            return;
        }
    }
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

void CaptureCard::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const bool plays = m_item.isPlayable();
    const auto add = [&](CaptureLibraryAction action, const QString& text) {
        connect(menu.addAction(text), &QAction::triggered, this, [this, action] { emit actionRequested(action); });
    };
    add(CaptureLibraryAction::preview, QStringLiteral("Quick Look"));
    add(CaptureLibraryAction::edit, plays ? QStringLiteral("Play") : QStringLiteral("Edit"));
    add(CaptureLibraryAction::rename, QStringLiteral("Rename"));
    menu.addSeparator();
    add(CaptureLibraryAction::copy, QStringLiteral("Copy"));
    add(CaptureLibraryAction::copyLink, QStringLiteral("Copy Link"));
    add(CaptureLibraryAction::exportItems, QStringLiteral("Export\u2026"));
    add(CaptureLibraryAction::reveal, QStringLiteral("Show in Files"));
    menu.addSeparator();
    add(CaptureLibraryAction::trash, QStringLiteral("Move to Trash"));
    menu.exec(event->globalPos());
}

void CaptureCard::enterEvent(QEnterEvent*) {
    m_hovering = true;
    updateHoverPreview();
    update();
}

void CaptureCard::leaveEvent(QEvent*) {
    m_hovering = false;
    updateHoverPreview();
    update();
}

void CaptureCard::setHoverPlayback(const ui::MoviePlayback* playback) {
    delete m_hoverPreview;
    m_hoverPreview = nullptr;
    if (!playback) return;
    m_hoverPreview = new CaptureHoverPlayerView(*playback, this);
    m_hoverPreview->stackUnder(m_overlay);
    layoutChildren();
    updateHoverPreview();
}

void CaptureCard::updateHoverPreview() {
    if (!m_hoverPreview) return;
    const auto movie = m_item.previewURL();
    if (showsHoverControls() && !ui::editorReduceMotion() && movie) {
        m_hoverPreview->show();
        m_hoverPreview->showMovie(*movie);
    } else {
        m_hoverPreview->stop();
        m_hoverPreview->hide();
    }
}

bool CaptureCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_renameField) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            emit cancelRenameRequested();
            return true;
        }
        if (event->type() == QEvent::FocusOut && m_renaming) emit commitRenameRequested();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace library
