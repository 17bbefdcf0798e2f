#include "studio/view/StudioFloatingTransport.h"

#include <cmath>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "studio/view/StudioCapsuleButton.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"

namespace studio {

namespace {

constexpr double kPressedScale = 0.965;
constexpr double kSpeedTolerance = 0.001;

void setInk(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// A round transport button: the symbol on a clear circle (back, forward) or on a circle of the
// primary text colour (play), the circle being the click area; it shrinks and dims while
// pressed.
class TransportButton final : public QAbstractButton {
public:
    TransportButton(int diameter, double symbolSize, bool filled, QWidget* parent)
        : QAbstractButton(parent), m_symbolSize(symbolSize), m_filled(filled), m_press(kPressedScale, this) {
        setFixedSize(diameter, diameter);
        setFocusPolicy(Qt::NoFocus);
        m_press.follow(this);
    }
    void setSymbol(std::string symbol) {
        m_symbol = std::move(symbol);
        update();
    }
    [[nodiscard]] const std::string& symbol() const { return m_symbol; }

protected:
    bool hitButton(const QPoint& pos) const override {
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        return std::hypot(d.x(), d.y()) <= width() / 2.0;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (!isEnabled()) painter.setOpacity(0.45);
        m_press.applyTo(painter, r.center());
        QColor ink = ui::tokens::textSecondary.resolve(this);
        if (m_filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ui::tokens::textPrimary.resolve(this));
            painter.drawEllipse(r);
            ink = ui::isDark(this) ? QColor(Qt::black) : QColor(Qt::white);
        }
        const QRectF symbol(r.center() - QPointF(m_symbolSize / 2, m_symbolSize / 2), QSizeF(m_symbolSize, m_symbolSize));
        ui::paintSymbol(painter, m_symbol, symbol, ink, ui::kSymbolSemibold);
    }

private:
    std::string m_symbol;
    double m_symbolSize;
    bool m_filled;
    ui::EditorPressFeedback m_press;
};

}  // namespace

StudioFloatingTransport::StudioFloatingTransport(QWidget* parent) : QWidget(parent) {
    setObjectName("studioFloatingTransport");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto* back = new TransportButton(32, 12, false, this);
    back->setObjectName("transportBack");
    back->setSymbol("backward.end.fill");
    back->setToolTip(QStringLiteral("Back to the cut before"));
    back->setAccessibleName(QStringLiteral("Back to the cut before"));
    auto* play = new TransportButton(36, 14, true, this);
    play->setObjectName("transportPlay");
    auto* forward = new TransportButton(32, 12, false, this);
    forward->setObjectName("transportForward");
    forward->setSymbol("forward.end.fill");
    forward->setToolTip(QStringLiteral("On to the next cut"));
    forward->setAccessibleName(QStringLiteral("On to the next cut"));
    m_back = back;
    m_play = play;
    m_forward = forward;
    for (QAbstractButton* button : {m_back, m_play, m_forward}) buttons->addWidget(button, 0, Qt::AlignVCenter);
    row->addLayout(buttons);
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (onPreviousCut) onPreviousCut();
    });
    connect(m_play, &QAbstractButton::clicked, this, [this] {
        if (onToggle) onToggle();
    });
    connect(m_forward, &QAbstractButton::clicked, this, [this] {
        if (onNextCut) onNextCut();
    });

    auto* readout = new QHBoxLayout;
    readout->setSpacing(4);
    m_time = new QLabel(this);
    m_time->setObjectName("transportTime");
    m_time->setFont(ui::numberFont(13, QFont::DemiBold));
    m_slash = new QLabel(QStringLiteral("/"), this);
    m_slash->setFont(ui::interfaceFont(12, QFont::Normal));
    m_duration = new QLabel(this);
    m_duration->setObjectName("transportDuration");
    m_duration->setFont(ui::numberFont(13, QFont::Medium));
    for (QLabel* label : {m_time, m_slash, m_duration}) readout->addWidget(label, 0, Qt::AlignVCenter);
    row->addLayout(readout);

    auto* speed = new StudioCapsuleButton({.symbol = "gauge.with.dots.needle.67percent",
                                           .symbolSize = 11.5,
                                           .symbolWeight = ui::kSymbolSemibold,
                                           .font = ui::numberFont(12, QFont::DemiBold),
                                           .chevron = true,
                                           .padding = 10,
                                           .spacing = 4},
                                          this);
    speed->setObjectName("transportSpeed");
    speed->setToolTip(QStringLiteral("How fast this clip plays"));
    m_speedButton = speed;
    m_speedMenu = new QMenu(m_speedButton);
    m_speedButton->setMenu(m_speedMenu);
    row->addWidget(m_speedButton, 0, Qt::AlignVCenter);
    refresh();
}

QString StudioFloatingTransport::speedTitle(double speed) {
    return QString::asprintf("%g", speed) + QChar(0x00D7);
}

bool StudioFloatingTransport::isChangedSpeed(double speed) { return std::abs(speed - 1) >= kSpeedTolerance; }

void StudioFloatingTransport::setState(State state) {
    const bool menuChanged = state.speed != m_state.speed || state.speeds != m_state.speeds;
    m_state = std::move(state);
    if (menuChanged) rebuildSpeedMenu();
    refresh();
}

void StudioFloatingTransport::rebuildSpeedMenu() {
    m_speedMenu->clear();
    for (double speed : m_state.speeds) {
        QAction* item = m_speedMenu->addAction(speedTitle(speed));
        item->setCheckable(true);
        item->setChecked(std::abs(speed - m_state.speed) < kSpeedTolerance);
        connect(item, &QAction::triggered, this, [this, speed] {
            if (m_state.isEnabled && onSpeed) onSpeed(speed);
        });
    }
}

void StudioFloatingTransport::refresh() {
    setEnabled(m_state.isEnabled);
    auto* play = static_cast<TransportButton*>(m_play);
    play->setSymbol(m_state.isPlaying ? "pause.fill" : "play.fill");
    play->setToolTip(m_state.isPlaying ? QStringLiteral("Pause (Space)") : QStringLiteral("Play (Space)"));
    play->setAccessibleName(m_state.isPlaying ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_time->setText(QString::fromStdString(m_state.time));
    m_duration->setText(QString::fromStdString(m_state.duration));
    m_speedButton->setText(speedTitle(m_state.speed));
    static_cast<StudioCapsuleButton*>(m_speedButton)->setAccented(isChangedSpeed(m_state.speed));
    setInk(m_time, ui::tokens::textPrimary.resolve(this));
    setInk(m_slash, ui::tokens::textTertiary.resolve(this));
    setInk(m_duration, ui::tokens::textSecondary.resolve(this));
}

}  // namespace studio
