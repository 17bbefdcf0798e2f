#include "capture/view/CaptureOverlayMenus.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "capture/CaptureBarContent.h"
#include "capture/view/CaptureOverlayController.h"
#include "settings/Settings.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/MonospacedDigits.h"
#include "ui/SymbolIcons.h"

namespace capture {

namespace {

constexpr double kCardRadius = 16;
constexpr int kCardPadding = 6;
constexpr int kRowSpacing = 1;
constexpr int kDeviceRowWidth = 260;
constexpr int kMenuRowHeight = 34;

QColor accentBlue() { return ui::tokens::accent.resolve(ui::Appearance::dark); }

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// The upper-case title over a menu's rows.
class OverlayMenuHeader final : public QWidget {
public:
    OverlayMenuHeader(const QString& title, QWidget* parent) : QWidget(parent), m_title(title.toUpper()) {
        QFont font = barFont(10.5, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        m_font = font;
        const double width = ui::InterfaceTextMetrics(font).horizontalAdvance(m_title) + 20;
        setFixedSize(static_cast<int>(std::ceil(width)), 6 + static_cast<int>(std::ceil(ui::InterfaceTextMetrics(font).height())) + 4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(m_font);
        painter.setPen(barWhite(0.45));
        ui::drawInterfaceText(painter, QRectF(10, 6, width() - 20, height() - 10), Qt::AlignLeft | Qt::AlignVCenter, m_title, painter.font());
    }

private:
    QString m_title;
    QFont m_font;
};

void paintRatioGlyph(QPainter& painter, const QRectF& frame, std::optional<double> ratio,
                     bool isSelected) {
    const QSizeF box = ratioGlyphSize(ratio);
    const QRectF rect(frame.center().x() - box.width() / 2, frame.center().y() - box.height() / 2,
                      box.width(), box.height());
    const QColor foreground = isSelected ? accentBlue() : barWhite(0.7);
    QPainterPath path;
    const QRectF inner = rect.adjusted(0.75, 0.75, -0.75, -0.75);
    path.addRoundedRect(inner, 3, 3);
    if (ratio) {
        QPainterPath fill;
        fill.addRoundedRect(rect, 3, 3);
        painter.fillPath(fill, isSelected ? withAlpha(accentBlue(), 0.35) : barWhite(0.08));
    }
    QPen pen(foreground, 1.5);
    if (!ratio) {
        pen.setDashPattern({3 / 1.5, 2 / 1.5});
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    }
    painter.strokePath(path, pen);
}

}  // namespace

void paintOverlayMenuRow(QPainter& painter, const QRectF& rect, const QString& title,
                         std::string_view systemImage, bool isSelected, bool isOff) {
    const double midY = rect.center().y();
    double x = rect.left() + 10;
    const QColor iconColor = isSelected ? accentBlue() : barWhite(isOff ? 0.45 : 0.75);
    ui::paintSymbol(painter, systemImage, QRectF(x + 3, midY - 7, 14, 14), iconColor);
    x += 20 + 10;
    const double checkWidth = 12;
    const double titleRight = rect.right() - 10 - checkWidth - 6;
    const QFont font = barFont(12.5, isSelected ? QFont::DemiBold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(isOff && !isSelected ? barWhite(0.6) : QColor(Qt::white));
    const QString shown = ui::InterfaceTextMetrics(font).elidedText(title, Qt::ElideMiddle, titleRight - x);
    ui::drawInterfaceText(painter, QRectF(x, rect.top(), titleRight - x, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shown, painter.font());
    if (isSelected) {
        ui::paintSymbol(painter, "checkmark",
                        QRectF(rect.right() - 10 - checkWidth, midY - 6, checkWidth, 12),
                        accentBlue(), ui::kSymbolBold);
    }
}

// MenuRowButton --------------------------------------------------------------------------------

MenuRowButton::MenuRowButton(QSize size, Painter paintLabel, QWidget* parent)
    : BarButton(parent), m_size(size), m_paintLabel(std::move(paintLabel)) {
    setFixedSize(size);
}

void MenuRowButton::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

QColor MenuRowButton::fillColor() const {
    if (m_selected) return withAlpha(accentBlue(), isPressed() ? 0.32 : isHovered() ? 0.26 : 0.2);
    return barWhite(isPressed() ? 0.2 : isHovered() ? 0.1 : 0);
}

void MenuRowButton::paintContent(QPainter& painter) {
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 10, 10);
    if (const QColor fill = fillColor(); fill.alphaF() > 0) painter.fillPath(background, fill);
    if (m_paintLabel) m_paintLabel(painter, QRectF(rect()), m_selected);
}

// OverlayMenuCard ------------------------------------------------------------------------------

OverlayMenuCard::OverlayMenuCard(const QString& title, QWidget* parent) : QWidget(parent) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    m_column->setSpacing(kRowSpacing);
    m_column->setSizeConstraint(QLayout::SetFixedSize);
    m_column->addWidget(new OverlayMenuHeader(title, this), 0, Qt::AlignLeft);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(kRowSpacing);
    m_column->addLayout(m_rows);
}

void OverlayMenuCard::fitToContent() {
    m_column->activate();
    adjustSize();
}

QPainterPath overlayMenuCardShape(const QRectF& rect) {
    QPainterPath card;
    card.addRoundedRect(rect, kCardRadius, kCardRadius);
    return card;
}

void OverlayMenuCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(overlayMenuCardShape(QRectF(rect())), QColor::fromRgbF(0.09f, 0.09f, 0.09f, 0.97f));
    QPainterPath edge;
    edge.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), kCardRadius, kCardRadius);
    painter.strokePath(edge, QPen(barWhite(0.12), 0.5));
}

// RatioMenuList --------------------------------------------------------------------------------

RatioMenuList::RatioMenuList(CaptureOverlayController& controller, std::function<void()> onClose,
                             QWidget* parent)
    : OverlayMenuCard(QStringLiteral("Ratio"), parent), m_controller(controller) {
    setObjectName(QStringLiteral("ratioMenu"));
    for (const RatioRow& entry : ratioRows()) {
        const std::optional<double> shape = ratio(entry.lock);
        auto* row = new MenuRowButton(
            QSize(260, 42),
            [entry, shape](QPainter& painter, const QRectF& rect, bool selected) {
                paintRatioGlyph(painter, QRectF(rect.left() + 10, rect.center().y() - 11, 22, 22),
                                shape, selected);
                const double x = rect.left() + 10 + 22 + 10;
                const QFont title = ui::monospacedDigits(barFont(12.5, QFont::DemiBold));
                painter.setFont(title);
                painter.setPen(Qt::white);
                ui::drawInterfaceText(painter, QRectF(x, rect.top() + 5, 180, 18), Qt::AlignLeft | Qt::AlignVCenter,
                                 entry.title, painter.font());
                painter.setFont(barFont(10.5, QFont::Normal));
                painter.setPen(barWhite(0.5));
                ui::drawInterfaceText(painter, QRectF(x, rect.top() + 22, 190, 15), Qt::AlignLeft | Qt::AlignVCenter,
                                 entry.subtitle, painter.font());
                if (selected) {
                    ui::paintSymbol(painter, "checkmark",
                                    QRectF(rect.right() - 10 - 11, rect.center().y() - 5, 11, 10),
                                    accentBlue(), ui::kSymbolBold);
                }
            },
            this);
        row->setAccessibleName(entry.title);
        QPointer<CaptureOverlayController> target(&controller);
        row->setAction([target, lock = entry.lock, onClose] {
            // The lock is stored and applied again even when it is the current one.
            if (target) target->chooseAspectLock(lock);
            if (onClose) onClose();
        });
        rows()->addWidget(row);
        m_rowButtons.emplace_back(entry.lock, row);
    }
    refresh();
    fitToContent();
}

void RatioMenuList::refresh() {
    for (auto& [lock, row] : m_rowButtons) row->setSelected(lock == m_controller.aspectLock());
}

MenuRowButton* RatioMenuList::row(AspectLock lock) const {
    for (const auto& [each, row] : m_rowButtons) {
        if (each == lock) return row;
    }
    return nullptr;
}

// TimerMenuList --------------------------------------------------------------------------------

TimerMenuList::TimerMenuList(CaptureOverlayController& controller, std::function<void()> onClose,
                             QWidget* parent)
    : OverlayMenuCard(QStringLiteral("Timer"), parent), m_controller(controller) {
    setObjectName(QStringLiteral("timerMenu"));
    for (const int seconds : timerChoices()) {
        const QString title = timerRowTitle(seconds);
        auto* row = new MenuRowButton(
            QSize(180, kMenuRowHeight),
            [title, seconds](QPainter& painter, const QRectF& rect, bool selected) {
                paintOverlayMenuRow(painter, rect, title, seconds == 0 ? "xmark.circle" : "timer",
                                    selected, seconds == 0);
            },
            this);
        row->setAccessibleName(title);
        QPointer<CaptureOverlayController> target(&controller);
        row->setAction([target, seconds, onClose] {
            // The delay belongs to this run only; it is not stored.
            if (target && target->delaySeconds() != seconds) target->setDelaySeconds(seconds);
            if (onClose) onClose();
        });
        rows()->addWidget(row);
        m_rowButtons.emplace_back(seconds, row);
    }
    refresh();
    fitToContent();
}

void TimerMenuList::refresh() {
    for (auto& [seconds, row] : m_rowButtons) row->setSelected(seconds == m_controller.delaySeconds());
}

MenuRowButton* TimerMenuList::row(int seconds) const {
    for (const auto& [each, row] : m_rowButtons) {
        if (each == seconds) return row;
    }
    return nullptr;
}

// DeviceMenuList -------------------------------------------------------------------------------

DeviceMenuList::DeviceMenuList(MediaKind kind, CaptureOverlayController& controller,
                               platform::Defaults& defaults, std::vector<CaptureDevice> devices,
                               double maxHeight, std::function<void()> onClose, QWidget* parent)
    : OverlayMenuCard(kind == MediaKind::camera ? QStringLiteral("Camera") : QStringLiteral("Microphone"),
                      parent),
      m_kind(kind),
      m_controller(controller),
      m_defaults(defaults),
      m_onClose(std::move(onClose)) {
    setObjectName(kind == MediaKind::camera ? QStringLiteral("cameraMenu") : QStringLiteral("microphoneMenu"));
    m_options.push_back(CaptureDevice{"", "Off"});
    for (auto& device : devices) m_options.push_back(std::move(device));

    auto* list = new QWidget;
    list->setAttribute(Qt::WA_TranslucentBackground);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(kRowSpacing);
    const std::optional<std::string> selected = selectedID();
    const bool isCamera = kind == MediaKind::camera;
    for (const CaptureDevice& option : m_options) {
        const bool isOff = option.uniqueID.empty();
        const std::string symbol = isCamera ? (isOff ? "video.slash" : "video") : (isOff ? "mic.slash" : "mic");
        // Names are shown as plain text whatever they hold.
        const QString title = QString::fromStdString(option.localizedName);
        auto* row = new MenuRowButton(
            QSize(kDeviceRowWidth, kMenuRowHeight),
            [title, symbol, isOff](QPainter& painter, const QRectF& rect, bool isSelected) {
                paintOverlayMenuRow(painter, rect, title, symbol, isSelected, isOff);
            },
            list);
        row->setAccessibleName(title);
        row->setSelected(selected == option.uniqueID);
        row->setAction([this, id = option.uniqueID] { choose(id); });
        listLayout->addWidget(row);
        m_rowButtons.push_back(row);
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(list);
    const int height = static_cast<int>(std::lround(deviceListHeight(maxHeight, static_cast<int>(m_options.size()))));
    m_scroll->setFixedSize(kDeviceRowWidth + (scrolls() ? m_scroll->verticalScrollBar()->sizeHint().width() : 0),
                           height);
    rows()->addWidget(m_scroll);
    fitToContent();
}

double DeviceMenuList::listHeight() const { return m_scroll ? m_scroll->height() : 0; }

bool DeviceMenuList::scrolls() const {
    return m_scroll && m_scroll->widget() &&
           m_scroll->widget()->sizeHint().height() > m_scroll->height();
}

std::optional<std::string> DeviceMenuList::selectedID() const {
    const auto& setting = m_kind == MediaKind::camera ? settings::recordingCameraDevice
                                                      : settings::recordingMicrophoneDevice;
    const std::string stored = settings::read(m_defaults, setting).value_or("");
    for (const auto& option : m_options) {
        if (option.uniqueID == stored) return stored;
    }
    return std::nullopt;
}

void DeviceMenuList::choose(const std::string& id) {
    const MediaKind kind = m_kind;
    QPointer<CaptureOverlayController> controller(&m_controller);
    platform::Defaults& defaults = m_defaults;
    // The menu closes (and may be deleted) before anything else happens.
    if (auto onClose = m_onClose) onClose();
    const auto& setting = kind == MediaKind::camera ? settings::recordingCameraDevice
                                                    : settings::recordingMicrophoneDevice;
    auto settle = [controller, kind] {
        if (!controller) return;
        if (kind == MediaKind::camera) {
            controller->cameraDeviceChanged();
        } else {
            controller->microphoneDeviceChanged();
        }
        controller->refreshCanvases();
    };
    if (id.empty()) {
        settings::write(defaults, setting, std::string());
        settle();
        return;
    }
    if (!controller) return;
    controller->ensureMediaAccess(kind, [&defaults, &setting, id, settle](bool granted) {
        // A refusal leaves no device rather than one that can't be used.
        settings::write(defaults, setting, granted ? id : std::string());
        settle();
    });
}

}  // namespace capture
