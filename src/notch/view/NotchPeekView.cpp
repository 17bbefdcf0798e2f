#include "notch/view/NotchPeekView.h"

#include <cmath>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "notch/NotchPresenter.h"
#include "notch/view/NotchBarButtons.h"
#include "notch/view/NotchHoverButton.h"
#include "ui/DesignTokens.h"

namespace notch {

namespace {

constexpr int kStripInset = 20;
constexpr int kThumbWidth = 36;
constexpr int kThumbHeight = 22;

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

// The newest capture: its thumbnail and date; a click brings its card back.
class LastCaptureChip final : public NotchHoverButton {
public:
    LastCaptureChip(const NotchPeekItem& item, QImage thumbnail, QWidget* parent)
        : NotchHoverButton(parent), m_thumbnail(std::move(thumbnail)) {
        setText(peek::dateText(item.createdAt, foundation::Date::now(), QTimeZone::systemTimeZone(),
                               QLocale()));
        setToolTip(QString::fromStdString(peek::chipTooltip(item)));
        setAccessibleName(QString::fromStdString(peek::chipLabel(item)));
        QFont font = ui::fontCounter();
        font.setPixelSize(11);  // 10.5 points
        setFont(font);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kThumbWidth + 6 + fontMetrics().horizontalAdvance(text()) + 2, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double hover = hoverProgress();
        const QRectF thumb(0, (height() - kThumbHeight) / 2.0, kThumbWidth, kThumbHeight);
        QPainterPath clip;
        clip.addRoundedRect(thumb, 5, 5);
        painter.save();
        painter.setClipPath(clip);
        if (m_thumbnail.isNull()) {
            painter.fillRect(thumb, white(0.12));
        } else {
            const QImage scaled = m_thumbnail.scaled(thumb.size().toSize(),
                                                     Qt::KeepAspectRatioByExpanding,
                                                     Qt::SmoothTransformation);
            painter.drawImage(thumb.center() - QPointF(scaled.width() / 2.0, scaled.height() / 2.0),
                              scaled);
        }
        painter.restore();
        painter.setPen(QPen(white(0.22 + 0.28 * hover), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(thumb.adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
        painter.setPen(white(0.55 + 0.35 * hover));
        painter.drawText(QRectF(kThumbWidth + 6, 0, width() - kThumbWidth - 6, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QImage m_thumbnail;
};

}  // namespace

NotchPeekView::NotchPeekView(const NotchGeometry& geometry, const NotchSurfaceServices& services,
                             foundation::Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_services(services), m_scheduler(scheduler) {
    ui::forceAppearance(this, ui::Appearance::dark);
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
                                       QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* ends = new QHBoxLayout;
    ends->setSpacing(6);
    if (m_services.libraryItems) {
        const auto items = m_services.libraryItems();
        m_last = peek::lastCapture(items);
    }
    if (m_last) {
        QImage thumbnail = m_services.thumbnail ? m_services.thumbnail(*m_last) : QImage();
        m_chip = new LastCaptureChip(*m_last, std::move(thumbnail), this);
        connect(m_chip, &QAbstractButton::clicked, this, [this] {
            auto bringBack = m_services.bringBack;
            if (bringBack) afterPeek([bringBack, item = *m_last] { bringBack(item); });
        });
        ends->addWidget(m_chip);
    }
    m_library = new NotchBarButton(QStringLiteral("All Captures"), "square.grid.2x2", {},
                                   NotchBarButton::Style::quiet, QStringLiteral("Open the Library"),
                                   this);
    connect(m_library, &QAbstractButton::clicked, this, [this] {
        if (m_services.presenter)
            m_services.presenter->showLibrary(std::nullopt, std::nullopt, /*fromNotch=*/true);
    });
    ends->addWidget(m_library);
    m_settings = new NotchBarIconButton("gearshape", QStringLiteral("Settings"), this);
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        if (m_services.presenter) m_services.presenter->expand(NotchSurface::settings());
    });
    ends->addWidget(m_settings);
    row->addLayout(ends);
}

QString NotchPeekView::chipDateText() const { return m_chip ? m_chip->text() : QString(); }

void NotchPeekView::afterPeek(std::function<void()> action) {
    if (!action) return;
    if (m_services.presenter) peek::afterHidingPeek(*m_services.presenter, m_scheduler, std::move(action));
    else action();
}

}  // namespace notch
