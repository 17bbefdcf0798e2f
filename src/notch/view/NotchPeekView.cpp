#include "notch/view/NotchPeekView.h"

#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "notch/NotchPresenter.h"
#include "notch/view/NotchBarButtons.h"
#include "notch/view/NotchHoverButton.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Motion.h"
#include "ui/widgets/AppearanceFollower.h"

namespace notch {

namespace {

constexpr int kStripInset = 20;
constexpr int kThumbWidth = 36;
constexpr int kThumbHeight = 22;
constexpr double kThumbRadius = 5;

QColor peekWhite(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

// The rounded frame over the chip's thumbnail, brighter while the chip is hovered.
class ThumbnailFrame final : public QWidget {
public:
    ThumbnailFrame(std::function<double()> hover, QWidget* parent)
        : QWidget(parent), m_hover(std::move(hover)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(peekWhite(0.22 + 0.28 * m_hover()), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), kThumbRadius,
                                kThumbRadius);
    }

private:
    std::function<double()> m_hover;
};

// The newest capture: its thumbnail and date; a click brings its card back. It fades in when
// it comes.
class LastCaptureChip final : public NotchHoverButton {
public:
    LastCaptureChip(const NotchPeekItem& item, const NotchSurfaceServices& services,
                    const foundation::Clock& clock, QWidget* parent)
        : NotchHoverButton(parent),
          m_fadeTicker(clock, [this](double seconds) {
              const bool moving = m_fade.step(seconds);
              applyFade();
              return moving;
          }) {
        setText(peek::dateText(item.createdAt, foundation::Date::now(), QTimeZone::systemTimeZone(),
                               QLocale()));
        setToolTip(QString::fromStdString(peek::chipTooltip(item)));
        setAccessibleName(QString::fromStdString(peek::chipLabel(item)));
        setFont(ui::numberFont(10.5, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kThumbWidth + 6 + int(std::ceil(ui::InterfaceTextMetrics(font()).horizontalAdvance(text()))) + 2, 24);
        const QRect thumb(0, (height() - kThumbHeight) / 2, kThumbWidth, kThumbHeight);
        if (services.makeThumbnail) m_thumbnail = services.makeThumbnail(item, this);
        if (m_thumbnail) {
            m_thumbnail->setGeometry(thumb);
            m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
            QPainterPath rounded;
            rounded.addRoundedRect(QRectF(0, 0, kThumbWidth, kThumbHeight), kThumbRadius, kThumbRadius);
            m_thumbnail->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
            m_thumbnailFade = new QGraphicsOpacityEffect(m_thumbnail);
            m_thumbnailFade->setEnabled(false);
            m_thumbnail->setGraphicsEffect(m_thumbnailFade);
        }
        auto* frame = new ThumbnailFrame([this] { return hoverProgress(); }, this);
        frame->setGeometry(thumb);
        frame->raise();
    }

    // Fades in from nothing with the quick ease.
    void fadeIn() {
        m_fade.jumpTo(0);
        m_fade.animateTo(1, ui::quickEase);
        applyFade();
        m_fadeTicker.start();
    }
    double fade() const { return m_fade.value(); }
    void tickFade() { m_fadeTicker.tick(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(std::clamp(m_fade.value(), 0.0, 1.0));
        const double hover = hoverProgress();
        if (!m_thumbnail) {
            QPainterPath tint;
            tint.addRoundedRect(QRectF(0, (height() - kThumbHeight) / 2.0, kThumbWidth, kThumbHeight),
                                kThumbRadius, kThumbRadius);
            painter.fillPath(tint, peekWhite(0.12));
        }
        painter.setPen(peekWhite(0.55 + 0.35 * hover));
        ui::drawInterfaceText(painter, QRectF(kThumbWidth + 6, 0, width() - kThumbWidth - 6, height()),
                              Qt::AlignVCenter | Qt::AlignLeft, text(), font());
    }

private:
    void applyFade() {
        const double fade = std::clamp(m_fade.value(), 0.0, 1.0);
        if (m_thumbnailFade) {
            // At rest the thumbnail draws straight.
            m_thumbnailFade->setEnabled(fade < 1);
            m_thumbnailFade->setOpacity(fade);
        }
        update();
    }

    QWidget* m_thumbnail = nullptr;
    QGraphicsOpacityEffect* m_thumbnailFade = nullptr;
    ui::MotionValue m_fade{1};
    ui::MotionTicker m_fadeTicker;
};

}  // namespace

NotchPeekView::NotchPeekView(const NotchGeometry& geometry, const NotchSurfaceServices& services,
                             foundation::Scheduler& scheduler, const foundation::Clock& clock,
                             QWidget* parent)
    : QWidget(parent), m_services(services), m_scheduler(scheduler), m_clock(clock) {
    ui::forceSurfaceAppearance(this, ui::Appearance::dark);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kStripInset, 0, kStripInset, 0);
    row->setSpacing(0);

    auto* starts = new QHBoxLayout;
    starts->setSpacing(5);
    std::vector<std::string> keys{"Alt", "1"};
    if (m_services.defaults) keys = sheet_layout::captureKeyCaps(*m_services.defaults);
    m_capture = new NotchBarButton(QStringLiteral("Capture"), "camera.viewfinder", keys,
                                   NotchBarButton::Style::primary,
                                   QStringLiteral("Capture an area, a window or the screen"), this);
    connect(m_capture, &QAbstractButton::clicked, this, [this] { afterPeek(m_services.toggleCapture); });
    if (m_services.defaults) {
        connect(m_services.defaults, &platform::Defaults::changed, this, [this](const QString& key) {
            if (key == QLatin1String(settings::captureHotkey.key))
                m_capture->setKeys(sheet_layout::captureKeyCaps(*m_services.defaults));
        });
    }
    starts->addWidget(m_capture);
    m_record = new NotchBarButton(QStringLiteral("Record"), std::nullopt, {},
                                  NotchBarButton::Style::record,
                                  QStringLiteral("Pick what to record, then choose camera and sound"),
                                  this);
    connect(m_record, &QAbstractButton::clicked, this, [this] {
        auto capture = m_services.capture;
        if (capture) afterPeek([capture] { capture(NotchCaptureAction::record); });
    });
    starts->addWidget(m_record);
    row->addLayout(starts);

    // Nothing in front of the housing.
    row->addSpacerItem(new QSpacerItem(int(std::ceil(geometry.notch.width())), 0,
                                       QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));

    m_ends = new QHBoxLayout;
    m_ends->setSpacing(6);
    if (m_services.libraryItems) m_last = peek::lastCapture(m_services.libraryItems());
    if (m_last) placeChip();
    m_library = new NotchBarButton(QStringLiteral("All Captures"), "square.grid.2x2", {},
                                   NotchBarButton::Style::quiet, QStringLiteral("Open the Library"),
                                   this);
    connect(m_library, &QAbstractButton::clicked, this, [this] {
        if (m_services.presenter)
            m_services.presenter->showLibrary(std::nullopt, std::nullopt, /*fromNotch=*/true);
    });
    m_ends->addWidget(m_library);
    m_settings = new NotchBarIconButton("gearshape", QStringLiteral("Settings"), this);
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        if (m_services.presenter) m_services.presenter->expand(NotchSurface::settings());
    });
    m_ends->addWidget(m_settings);
    row->addLayout(m_ends);
    if (m_services.watchLibrary) m_services.watchLibrary(this, [this] { refreshLastCapture(); });
}

void NotchPeekView::placeChip() {
    auto* chip = new LastCaptureChip(*m_last, m_services, m_clock, this);
    m_chip = chip;
    connect(m_chip, &QAbstractButton::clicked, this, [this] {
        auto bringBack = m_services.bringBack;
        if (bringBack && m_last) afterPeek([bringBack, item = *m_last] { bringBack(item); });
    });
    m_ends->insertWidget(0, m_chip);
}

void NotchPeekView::refreshLastCapture() {
    if (!m_services.libraryItems) return;
    std::optional<NotchPeekItem> last = peek::lastCapture(m_services.libraryItems());
    if (last == m_last) return;
    const bool sameCapture = last && m_last && last->id == m_last->id;
    m_last = std::move(last);
    if (m_chip) {
        m_chip->hide();
        m_chip->deleteLater();  // it may be the caller
        m_chip = nullptr;
    }
    if (!m_last) return;
    placeChip();
    // A new capture's chip fades in; the same capture with new details just shows.
    if (!sameCapture) static_cast<LastCaptureChip*>(m_chip)->fadeIn();
}

double NotchPeekView::chipFade() const {
    return m_chip ? static_cast<LastCaptureChip*>(m_chip)->fade() : 0.0;
}

void NotchPeekView::tickChipFade() {
    if (m_chip) static_cast<LastCaptureChip*>(m_chip)->tickFade();
}

QString NotchPeekView::chipDateText() const { return m_chip ? m_chip->text() : QString(); }

void NotchPeekView::afterPeek(std::function<void()> action) {
    if (!action) return;
    if (m_services.presenter) peek::afterHidingPeek(*m_services.presenter, m_scheduler, std::move(action));
    else action();
}

void NotchPeekView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    NotchBarButton::paintShadows(*this, painter);
}

}  // namespace notch
