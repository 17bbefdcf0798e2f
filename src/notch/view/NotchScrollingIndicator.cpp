#include "notch/view/NotchScrollingIndicator.h"

#include <cmath>

#include <QHBoxLayout>
#include <QTimer>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "notch/view/NotchHoverButton.h"
#include "notch/view/NotchPillButton.h"
#include "notch/NotchScrollingLink.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AppearanceFollower.h"
#include "foundation/Clock.h"
#include "ui/widgets/RollingText.h"

namespace notch {

namespace {

constexpr int kInsetWithHousing = 20;
constexpr int kInsetWithoutHousing = 16;
constexpr int kGapWithoutHousing = 8;
constexpr int kProgressSpacing = 5;
constexpr int kActionSpacing = 4;
constexpr int kSymbolSide = 11;  // a bold 10-point symbol
constexpr int kButtonHeight = 22;
constexpr int kDoneInset = 9;
constexpr double kDoneFontSize = 11.5;
constexpr int kSavingSide = 22;
constexpr int kSpinMilliseconds = 900;

QColor darkIndicator(const ui::ColorToken& token) { return token.resolve(ui::Appearance::dark); }

// The arrow beside the count.
class ArrowSymbol final : public QWidget {
public:
    explicit ArrowSymbol(QWidget* parent) : QWidget(parent) {
        setFixedSize(kSymbolSide, kSymbolSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        ui::paintSymbol(painter, "arrow.up.and.down", QRectF(rect()), darkIndicator(ui::tokens::accent),
                        ui::kSymbolBold);
    }
};

// "Done": white text on an accent capsule, the capsule being what takes the click.
class DoneButton final : public NotchHoverButton {
public:
    explicit DoneButton(QWidget* parent) : NotchHoverButton(parent) {
        setText(QStringLiteral("Done"));
        setToolTip(QStringLiteral("Finish the scrolling capture"));
        setAccessibleName(QStringLiteral("Done"));
        setFont(ui::interfaceFont(kDoneFontSize, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(sizeHint());
    }

    QSize sizeHint() const override {
        const int textWidth = int(std::ceil(ui::InterfaceTextMetrics(font()).horizontalAdvance(text())));
        return {textWidth + 2 * kDoneInset, kButtonHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(darkIndicator(ui::tokens::accent));
        painter.drawPath(capsule());
        painter.setPen(darkIndicator(ui::tokens::onAccent));
        ui::drawInterfaceText(painter, QRectF(rect()), Qt::AlignCenter, text(), font());
    }

    bool hitButton(const QPoint& pos) const override { return capsule().contains(pos); }

private:
    QPainterPath capsule() const {
        QPainterPath path;
        const double radius = height() / 2.0;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        return path;
    }
};

// The small indeterminate indicator shown while the picture is saved.
class SavingIndicator final : public QWidget {
public:
    explicit SavingIndicator(QWidget* parent)
        : QWidget(parent), m_spin(new QVariantAnimation(this)) {
        setFixedSize(kSavingSide, kSavingSide);
        setAccessibleName(QStringLiteral("Saving the scrolling capture"));
        m_spin->setStartValue(0.0);
        m_spin->setEndValue(360.0);
        m_spin->setDuration(kSpinMilliseconds);
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
            m_angle = angle.toDouble();
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_spin->start(); }
    void hideEvent(QHideEvent*) override { m_spin->stop(); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(5, 5, -5, -5);
        QPen track(darkIndicator(ui::tokens::textPrimary), 2);
        track.setCapStyle(Qt::RoundCap);
        QColor faint = track.color();
        faint.setAlphaF(0.25f);
        painter.setPen(QPen(faint, 2));
        painter.drawEllipse(ring);
        painter.setPen(track);
        // Qt's angles run anticlockwise in sixteenths of a degree.
        painter.drawArc(ring, int(-m_angle * 16), 100 * 16);
    }

private:
    QVariantAnimation* m_spin;
    double m_angle = 0;
};

}  // namespace

NotchScrollingIndicator::NotchScrollingIndicator(const NotchGeometry& geometry,
                                                 NotchScrollingLink* session, QWidget* parent,
                                                 const foundation::Clock* clock)
    : QWidget(parent), m_session(session) {
    ui::forceSurfaceAppearance(this, ui::Appearance::dark);
    const bool housing = geometry.hasHousing();
    const int inset = housing ? kInsetWithHousing : kInsetWithoutHousing;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, 0, inset, 0);
    row->setSpacing(0);

    m_progress = new QWidget(this);
    auto* progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(kProgressSpacing);
    progress->addWidget(new ArrowSymbol(m_progress), 0, Qt::AlignVCenter);
    // The count rolls up on a short spring; without a clock it is replaced at once.
    m_count = new ui::RollingText(clock, ui::SpringCurve{0.2, 0.85, 0}, ui::RollingText::Direction::countsUp,
                                  m_progress);
    m_count->setFont(ui::fontCounter());
    m_count->setColor(darkIndicator(ui::tokens::textPrimary));
    progress->addWidget(m_count, 0, Qt::AlignVCenter);
    row->addWidget(m_progress, 0, Qt::AlignVCenter);

    const int gap =
        housing ? static_cast<int>(std::ceil(geometry.notch.width())) : kGapWithoutHousing;
    row->addSpacerItem(new QSpacerItem(gap, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));

    auto* actions = new QWidget(this);
    auto* buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(kActionSpacing);
    m_done = new DoneButton(actions);
    connect(m_done, &QAbstractButton::clicked, this, [this] {
        if (m_session) m_session->finish();
    });
    buttons->addWidget(m_done, 0, Qt::AlignVCenter);
    m_cancel = new NotchPillButton(
        "xmark", QStringLiteral("Cancel the scrolling capture"), darkIndicator(ui::tokens::textPrimary),
        std::nullopt,
        [this] {
            if (m_session) m_session->cancel();
        },
        actions);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    m_saving = new SavingIndicator(actions);
    buttons->addWidget(m_saving, 0, Qt::AlignVCenter);
    row->addWidget(actions, 0, Qt::AlignVCenter);

    if (m_session)
        connect(m_session, &NotchScrollingLink::progressChanged, this,
                &NotchScrollingIndicator::sync);
    sync();
}

QString NotchScrollingIndicator::countText(int pixelHeight, const QLocale& locale) {
    return pixelHeight >= 1 ? locale.toString(pixelHeight) : QStringLiteral("Scroll");
}

QString NotchScrollingIndicator::progressLabel(int pixelHeight) {
    if (pixelHeight < 1) return QStringLiteral("Scrolling capture");
    return QStringLiteral("Scrolling capture, %1 pixels tall").arg(pixelHeight);
}

QString NotchScrollingIndicator::shownCount() const { return m_count->text(); }

bool NotchScrollingIndicator::isCountRolling() const { return m_count->isRolling(); }

void NotchScrollingIndicator::tickCount() { m_count->tick(); }

void NotchScrollingIndicator::sync() {
    const int height = m_session ? m_session->pixelHeight() : 0;
    const bool finishing = m_session && m_session->isFinishing();
    m_count->setText(countText(height, QLocale()));
    m_progress->setAccessibleName(progressLabel(height));
    m_done->setVisible(!finishing);
    m_cancel->setVisible(!finishing);
    m_saving->setVisible(finishing);
}

}  // namespace notch
