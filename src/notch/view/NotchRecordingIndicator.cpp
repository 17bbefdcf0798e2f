#include "notch/view/NotchRecordingIndicator.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "foundation/Clock.h"
#include "notch/NotchRecordingLink.h"
#include "notch/NotchRecordingPill.h"
#include "notch/NotchState.h"
#include "notch/NotchSurface.h"
#include "notch/view/NotchRecordingControls.h"
#include "notch/view/NotchScaleFade.h"
#include "ui/DesignTokens.h"
#include "ui/MonospacedDigits.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/RollingText.h"

namespace notch {

namespace {

namespace pill = recording_pill;

constexpr int kIndicatorFrameMilliseconds = 34;
constexpr int kStateSpacing = 7;
constexpr int kTrailingSpacing = 8;
// The expanded pill's top corner radius: the container's body starts this far in.
constexpr double kDrawerBandInset = 12;
constexpr int kDrawerSpacing = 8;
constexpr int kChipHeight = 32;
constexpr int kChipMaxWidth = 190;
constexpr int kChipInset = 12;
constexpr int kPauseMinWidth = 104;

QColor indicatorWhite(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

QColor token(const ui::ColorToken& color, double alpha = 1.0) {
    QColor resolved = color.resolve(ui::Appearance::dark);
    resolved.setAlphaF(float(alpha));
    return resolved;
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A short word on a tinted rounded rectangle ("GIF") or capsule ("PAUSED").
class Badge final : public QWidget {
public:
    Badge(const QString& text, QFont font, QColor textColor, QColor fill, int inset, int height,
          bool capsule, QWidget* parent)
        : QWidget(parent), m_text(text), m_textColor(textColor), m_fill(fill),
          m_capsule(capsule) {
        setFont(font);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(fontMetrics().horizontalAdvance(text) + 2 * inset, height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = m_capsule ? height() / 2.0 : 3.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setPen(m_textColor);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_textColor;
    QColor m_fill;
    bool m_capsule;
};

// The drawer's pieces sit on white at 6 % in a capsule as large as the widget.
void paintDrawerCapsule(QPainter& painter, const QWidget& widget) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(indicatorWhite(0.06));
    painter.drawRoundedRect(QRectF(widget.rect()), widget.height() / 2.0, widget.height() / 2.0);
}

// What is being recorded: the source's symbol and its label, elided in the middle. The label
// is drawn as plain text whatever it holds (a window title is outside input).
class SourceChip final : public QWidget {
public:
    explicit SourceChip(QWidget* parent) : QWidget(parent) {
        // Digits of one width, so "Area · 640 × 480" keeps its width as the numbers change.
        setFont(ui::monospacedDigits(ui::interfaceFont(12, QFont::Medium)));
        setToolTip(QStringLiteral("What is being recorded"));
        setFixedHeight(kChipHeight);
    }

    void setSource(const QString& label, std::string symbol) {
        m_label = label;
        m_symbol = std::move(symbol);
        setAccessibleName(QStringLiteral("Recording ") + label);
        const int natural = 2 * kChipInset + 11 + 6 + fontMetrics().horizontalAdvance(label) + 2;
        setFixedWidth(std::min(natural, kChipMaxWidth));
        update();
    }
    const QString& label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintDrawerCapsule(painter, *this);
        constexpr double kSymbol = 11;
        ui::paintSymbol(painter, m_symbol,
                        QRectF(kChipInset, (height() - kSymbol) / 2, kSymbol, kSymbol), indicatorWhite(0.6),
                        ui::kSymbolSemibold);
        const int textLeft = kChipInset + int(kSymbol) + 6;
        const int available = width() - textLeft - kChipInset;
        painter.setPen(indicatorWhite(0.85));
        painter.drawText(QRect(textLeft, 0, available, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(m_label, Qt::ElideMiddle, available));
    }

private:
    QString m_label;
    std::string m_symbol;
};

// A row of controls on white at 6 % in a capsule (the drawer's input badges).
class CapsuleRow final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintDrawerCapsule(painter, *this);
    }
};

QHBoxLayout* row(QWidget* owner, int spacing) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

NotchRecordingIndicator::NotchRecordingIndicator(const NotchGeometry& geometry, NotchState& state,
                                                 Services services, const foundation::Clock& clock,
                                                 foundation::Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_state(state), m_services(std::move(services)),
      m_recording(m_services.recording), m_clock(clock),
      m_drawerTicker(clock, [this](double seconds) {
          const bool drawerMoving = m_drawerShown.step(seconds);
          const bool stopMoving = m_stopShown.step(seconds);
          applyDrawerPose();
          applyStopPose();
          return drawerMoving || stopMoving;
      }) {
    ui::forceSurfaceAppearance(this, ui::Appearance::dark);
    m_discardArming = std::make_unique<pill::DiscardArming>(scheduler, [this] { sync(); });
    m_pulseTimer.setInterval(kIndicatorFrameMilliseconds);
    connect(&m_pulseTimer, &QTimer::timeout, this, [this] {
        if (m_dot) update(QRect(m_dot->mapTo(this, QPoint(0, 0)) - QPoint(8, 8), QSize(26, 26)));
    });
    build(geometry);
    if (m_recording)
        connect(m_recording, &NotchRecordingLink::recordingChanged, this,
                &NotchRecordingIndicator::sync);
    connect(&m_state, &NotchState::isRecordingPillExpandedChanged, this,
            &NotchRecordingIndicator::syncExpansion);
    syncInputs();
    sync();
    syncExpansion();
}

NotchRecordingIndicator::~NotchRecordingIndicator() = default;

void NotchRecordingIndicator::build(const NotchGeometry& geometry) {
    const pill::RowMetrics metrics = pill::rowMetrics(geometry);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* compact = new QWidget(this);
    compact->setFixedHeight(int(std::lround(metrics.height)));
    auto* compactRow = row(compact, 0);
    const int inset = int(std::lround(metrics.inset));
    compactRow->setContentsMargins(inset, 0, inset, 0);

    m_stateGroup = new QWidget(compact);
    auto* stateRow = row(m_stateGroup, 0);
    // The starting and the running form, each a row of its own, fade into one another as the
    // state changes.
    m_startingForm = new QWidget(m_stateGroup);
    auto* startingRow = row(m_startingForm, kStateSpacing);
    stateRow->addWidget(m_startingForm, 0, Qt::AlignVCenter);
    m_runningForm = new QWidget(m_stateGroup);
    auto* runningRow = row(m_runningForm, kStateSpacing);
    stateRow->addWidget(m_runningForm, 0, Qt::AlignVCenter);
    m_startingFade = new NotchScaleFade(*m_startingForm, 1, m_clock, m_services.reduceMotion);
    m_runningFade = new NotchScaleFade(*m_runningForm, 1, m_clock, m_services.reduceMotion);
    // The pill draws the dot's shadow and pulse, so they fade with the running form.
    m_runningFade->setOnStep([this] { update(); });

    m_spinner = new StartingSpinner(m_clock, m_services.reduceMotion, m_startingForm);
    startingRow->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_startingText = new QLabel(QStringLiteral("Starting"), m_startingForm);
    m_startingText->setFont(ui::interfaceFont(12, QFont::DemiBold));
    setTextColor(m_startingText, indicatorWhite(0.75));
    startingRow->addWidget(m_startingText, 0, Qt::AlignVCenter);
    m_dot = new RecordingDot(m_runningForm);
    runningRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_gifBadge = new Badge(QStringLiteral("GIF"), ui::interfaceFont(9, QFont::ExtraBold), Qt::white,
                           indicatorWhite(0.18), 4, 14, false, m_runningForm);
    runningRow->addWidget(m_gifBadge, 0, Qt::AlignVCenter);
    // The time counts up with a roll on a spring (at once under reduce motion).
    m_time = new ui::RollingText(m_services.reduceMotion ? nullptr : &m_clock, ui::SpringCurve{0.25, 0.85, 0},
                                 ui::RollingText::Direction::countsUp, m_runningForm);
    QFont timeFont = ui::fontCounter();
    timeFont.setPixelSize(15);
    timeFont.setWeight(QFont::DemiBold);
    m_time->setFont(timeFont);
    runningRow->addWidget(m_time, 0, Qt::AlignVCenter);
    QFont pausedFont = ui::interfaceFont(9, QFont::Bold);
    pausedFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_pausedBadge = new Badge(QStringLiteral("PAUSED"), pausedFont, token(ui::tokens::warning),
                              token(ui::tokens::warning, 0.16), 6, 16, true, m_runningForm);
    runningRow->addWidget(m_pausedBadge, 0, Qt::AlignVCenter);
    m_pausedFade = new NotchScaleFade(*m_pausedBadge, 0.9, m_clock, m_services.reduceMotion);
    compactRow->addWidget(m_stateGroup, 0, Qt::AlignVCenter);

    compactRow->addSpacerItem(new QSpacerItem(int(std::ceil(metrics.minimumGap)), 0,
                                              QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* trailing = new QWidget(compact);
    auto* trailingRow = row(trailing, kTrailingSpacing);
    m_meter = new MicrophoneMeter(m_services.meter, m_clock, trailing);
    trailingRow->addWidget(m_meter, 0, Qt::AlignVCenter);
    m_compactStop = new StopButton(trailing);
    connect(m_compactStop, &QAbstractButton::clicked, this, [this] {
        if (m_recording) m_recording->stop();
    });
    trailingRow->addWidget(m_compactStop, 0, Qt::AlignVCenter);
    connect(m_compactStop, &NotchHoverButton::hoverProgressChanged, this, qOverload<>(&QWidget::update));
    m_stopRoom = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    trailingRow->addSpacerItem(m_stopRoom);
    m_trailingRow = trailingRow;
    compactRow->addWidget(trailing, 0, Qt::AlignVCenter);

    column->addWidget(compact);
    column->addStretch(1);
    // The drawer is laid out at the expanded pill's width whatever the container's width as
    // it grows or shrinks; the container's edges cut it meanwhile.
    m_compactHeight = compact->height();
    m_expandedWidth = NotchSurface::recording().contentSize(geometry, {.recordingPill = true}).width();
    m_drawer = buildDrawer();
    placeDrawer();
}

QWidget* NotchRecordingIndicator::buildDrawer() {
    // The drawer sits in a band as wide as the pill, which cuts it while the pill is narrower.
    m_drawerBand = new QWidget(this);
    auto* drawer = new QWidget(m_drawerBand);
    drawer->setFixedHeight(int(pill::kDrawerHeight));
    auto* layout = row(drawer, kDrawerSpacing);
    layout->setContentsMargins(int(pill::kDrawerInset), int(pill::kDrawerTopInset),
                               int(pill::kDrawerInset), 0);
    layout->setAlignment(Qt::AlignTop);

    m_sourceChip = new SourceChip(drawer);
    layout->addWidget(m_sourceChip, 0, Qt::AlignTop);

    m_inputGroup = new CapsuleRow(drawer);
    auto* inputs = row(m_inputGroup, 2);
    inputs->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_inputGroup, 0, Qt::AlignTop);
    layout->addStretch(1);

    m_retake = new DrawerIconButton("arrow.counterclockwise",
                                    QString::fromStdString(pill::retakeTooltip()),
                                    QStringLiteral("Retake"), drawer);
    connect(m_retake, &QAbstractButton::clicked, this, [this] {
        if (m_recording) m_recording->restart();
    });
    layout->addWidget(m_retake, 0, Qt::AlignTop);

    m_discard = new DrawerIconButton("trash", QStringLiteral("Throw this recording away"),
                                     QStringLiteral("Discard"), drawer);
    connect(m_discard, &QAbstractButton::clicked, this, [this] { m_discardArming->arm(); });
    layout->addWidget(m_discard, 0, Qt::AlignTop);
    m_confirmDiscard = new DrawerButton(QStringLiteral("Discard?"), "trash",
                                        DrawerButton::Style::destructive, 0, drawer);
    m_confirmDiscard->setToolTip(QStringLiteral("Click again to throw this recording away"));
    connect(m_confirmDiscard, &QAbstractButton::clicked, this, [this] {
        if (m_discardArming->confirm() && m_recording) m_recording->discard();
    });
    layout->addWidget(m_confirmDiscard, 0, Qt::AlignTop);
    // Either form of the Discard control comes and goes growing and fading.
    m_discardFade = new NotchScaleFade(*m_discard, 0.9, m_clock, m_services.reduceMotion);
    m_confirmDiscardFade = new NotchScaleFade(*m_confirmDiscard, 0.9, m_clock, m_services.reduceMotion);
    // The pill draws the red controls' shadows, so it follows their hover and transitions.
    m_confirmDiscardFade->setOnStep([this] { update(); });
    connect(m_confirmDiscard, &NotchHoverButton::hoverProgressChanged, this, qOverload<>(&QWidget::update));

    m_pause = new DrawerButton(QStringLiteral("Pause"), "pause.fill", DrawerButton::Style::quiet,
                               kPauseMinWidth, drawer);
    connect(m_pause, &QAbstractButton::clicked, this, [this] {
        if (!m_recording) return;
        if (m_recording->state() == NotchRecordingState::paused) m_recording->resume();
        else m_recording->pause();
    });
    layout->addWidget(m_pause, 0, Qt::AlignTop);

    m_stop = new DrawerButton(QStringLiteral("Stop"), "stop.fill", DrawerButton::Style::primary, 0,
                              drawer);
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        if (m_recording) m_recording->stop();
    });
    layout->addWidget(m_stop, 0, Qt::AlignTop);
    connect(m_stop, &NotchHoverButton::hoverProgressChanged, this, qOverload<>(&QWidget::update));
    return drawer;
}

void NotchRecordingIndicator::syncInputs() {
    // Read once per pill: the inputs are chosen before a recording starts.
    auto* layout = m_inputGroup->layout();
    const pill::Inputs inputs = m_services.defaults ? pill::readInputs(*m_services.defaults)
                                                    : pill::Inputs{.systemSound = false};
    if (inputs.microphone) {
        std::string name;
        if (m_services.microphoneName) name = m_services.microphoneName(inputs.microphoneID);
        layout->addWidget(new InputBadge(
            "mic.fill", QString::fromStdString(pill::microphoneTooltip(name)), m_inputGroup));
    }
    if (inputs.camera)
        layout->addWidget(new InputBadge("video.fill", QString::fromUtf8(pill::kCameraTooltip),
                                         m_inputGroup));
    if (inputs.systemSound)
        layout->addWidget(new InputBadge(
            "speaker.wave.2.fill", QString::fromUtf8(pill::kSystemSoundTooltip), m_inputGroup));
    m_inputGroup->setVisible(inputs.any());
    m_inputGroup->setProperty("microphoneOn", inputs.microphone);
}

std::vector<InputBadge*> NotchRecordingIndicator::inputBadges() const {
    const auto found = m_inputGroup->findChildren<InputBadge*>(Qt::FindDirectChildrenOnly);
    return {found.begin(), found.end()};
}

QString NotchRecordingIndicator::timeText() const { return m_time->text(); }

void NotchRecordingIndicator::tickTransitions() {
    m_time->tick();
    for (NotchScaleFade* fade :
         {m_startingFade, m_runningFade, m_pausedFade, m_discardFade, m_confirmDiscardFade})
        fade->tick();
}

bool NotchRecordingIndicator::isTimeRolling() const { return m_time->isRolling(); }

void NotchRecordingIndicator::tickTime() { m_time->tick(); }

QString NotchRecordingIndicator::summary() const { return m_stateGroup->accessibleName(); }

QString NotchRecordingIndicator::sourceText() const {
    return static_cast<SourceChip*>(m_sourceChip)->label();
}

void NotchRecordingIndicator::sync() {
    const NotchRecordingState state =
        m_recording ? m_recording->state() : NotchRecordingState::starting;
    const NotchRecordingPurpose purpose =
        m_recording ? m_recording->purpose() : NotchRecordingPurpose::video;
    const double elapsed = m_recording ? m_recording->elapsedTime() : 0.0;
    const bool starting = pill::isStarting(state);
    const bool paused = state == NotchRecordingState::paused;
    const bool locked = pill::controlsLocked(state);

    m_startingFade->setShown(starting);
    m_runningFade->setShown(!starting);
    m_dot->setPaused(paused);
    m_gifBadge->setVisible(purpose == NotchRecordingPurpose::gif);
    m_time->setText(QString::fromStdString(pill::elapsedText(elapsed)));
    m_time->setColor(indicatorWhite(paused ? 0.5 : 1.0));
    m_pausedFade->setShown(!starting && paused);
    m_stateGroup->setAccessibleName(
        QString::fromStdString(pill::accessibilitySummary(state, purpose, elapsed)));

    const bool microphoneOn = m_inputGroup->property("microphoneOn").toBool();
    m_meter->setLive(microphoneOn && !starting && !paused);
    m_compactStop->setEnabled(!locked);

    const auto label = m_recording ? m_recording->sourceLabel() : std::nullopt;
    m_sourceChip->setVisible(label.has_value());
    if (label)
        static_cast<SourceChip*>(m_sourceChip)
            ->setSource(QString::fromStdString(*label), m_recording->sourceSymbol());

    const bool armed = m_discardArming->isArmed();
    m_discardFade->setShown(!armed);
    m_confirmDiscardFade->setShown(armed);
    for (QWidget* control : {static_cast<QWidget*>(m_retake), static_cast<QWidget*>(m_discard),
                             static_cast<QWidget*>(m_confirmDiscard),
                             static_cast<QWidget*>(m_pause), static_cast<QWidget*>(m_stop)})
        control->setEnabled(!locked);
    if (paused)
        m_pause->setContent(QStringLiteral("Resume"), "play.fill",
                            QStringLiteral("Resume recording"));
    else
        m_pause->setContent(QStringLiteral("Pause"), "pause.fill",
                            QStringLiteral("Pause recording"));
    m_stop->setToolTip(QString::fromStdString(
        m_services.defaults ? pill::stopTooltip(*m_services.defaults)
                            : "Stop and open the recording  Alt+1"));

    const bool pulses = !starting && !paused && !m_services.reduceMotion;
    if (pulses && !m_pulseTimer.isActive()) m_pulseTimer.start();
    if (!pulses && m_pulseTimer.isActive()) m_pulseTimer.stop();
    update();
}

void NotchRecordingIndicator::syncExpansion() {
    const bool expanded = m_state.isRecordingPillExpanded();
    // Leaving, the Stop button is no longer a button: its picture shrinks away in its room.
    m_compactStop->setVisible(!expanded);
    const double target = expanded ? 1.0 : 0.0;
    if (!m_drawerFade) {
        // Made with the pill: the drawer and the Stop button start where the pill is.
        m_drawerFade = new QGraphicsOpacityEffect(m_drawerBand);
        m_drawerBand->setGraphicsEffect(m_drawerFade);
        m_drawerShown.jumpTo(target);
        m_stopShown.jumpTo(1 - target);
    } else if (target != m_drawerShown.target()) {
        // The drawer slides down into place while it fades in, and the Stop button shrinks
        // away; with reduce motion both only fade.
        const ui::MotionValue::Curve curve =
            m_services.reduceMotion ? ui::MotionValue::Curve{ui::EaseCurve{ui::EaseCurve::Kind::easeInOut, 0.16}}
                                    : ui::MotionValue::Curve{ui::snappySpring};
        m_drawerShown.animateTo(target, curve);
        m_stopShown.animateTo(1 - target, curve);
        m_drawerTicker.start();
    }
    applyDrawerPose();
    applyStopPose();
}

void NotchRecordingIndicator::placeDrawer() {
    const int drawerWidth = std::max(width(), int(std::lround(m_expandedWidth)));
    // Never below the pill either: a faded drawer draws outside its parent's edges.
    // Clear of the container's flared top corners at the sides (the drawer's own inset is
    // wider), and never below the pill: a fading drawer is not cut by the pill's edges.
    const int side = int(kDrawerBandInset);
    m_drawerBand->setGeometry(side, m_compactHeight, std::max(width() - 2 * side, 0),
                              std::clamp(height() - m_compactHeight, 0, int(pill::kDrawerHeight)));
    m_drawer->setGeometry((m_drawerBand->width() - drawerWidth) / 2, 0, drawerWidth,
                          int(pill::kDrawerHeight));
}

void NotchRecordingIndicator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeDrawer();
}

double NotchRecordingIndicator::compactStopScale() const {
    if (m_services.reduceMotion) return 1;
    return 0.8 + 0.2 * std::clamp(m_stopShown.value(), 0.0, 1.0);
}

void NotchRecordingIndicator::applyStopPose() {
    const double shown = std::clamp(m_stopShown.value(), 0.0, 1.0);
    const bool leaving = m_stopShown.target() < 1;
    // The room closes as the button shrinks, so the meter slides over to the pill's edge.
    const int room = leaving ? int(std::lround((m_compactStop->width() + kTrailingSpacing) * shown)) : 0;
    if (m_stopRoom->sizeHint().width() != room) {
        m_stopRoom->changeSize(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        m_trailingRow->invalidate();
        m_trailingRow->activate();
    }
    m_compactStop->setEntrance(leaving ? 1 : shown, leaving ? 1 : compactStopScale());
    update();
}

QRectF NotchRecordingIndicator::leavingStopRect() const {
    // The button's own square, at the right end of its closing room.
    const QRect room = m_stopRoom->geometry();
    const QSizeF size = m_compactStop->size();
    const QPointF topLeft(room.right() + 1 - size.width(), room.center().y() - size.height() / 2 + 0.5);
    return QRectF(topLeft + QPointF(m_trailingRow->parentWidget()->mapTo(this, QPoint(0, 0))), size);
}

void NotchRecordingIndicator::applyDrawerPose() {
    const double shown = m_drawerShown.value();
    const double opacity = std::clamp(shown, 0.0, 1.0);
    m_drawerBand->setVisible(opacity > 0 || m_drawerShown.target() > 0);
    // At rest the drawer draws straight, without the effect's extra pass.
    m_drawerFade->setEnabled(opacity < 1);
    m_drawerFade->setOpacity(opacity);
    const double rise = m_services.reduceMotion ? 0 : pill::kDrawerRise * (1 - shown);
    m_drawer->layout()->setContentsMargins(int(pill::kDrawerInset),
                                           int(std::lround(pill::kDrawerTopInset - rise)),
                                           int(pill::kDrawerInset), 0);
}

double NotchRecordingIndicator::drawerPresence() const { return m_drawerShown.value(); }

void NotchRecordingIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_pulseTimer.isActive() && m_dot->isVisible()) {
        painter.save();
        painter.setOpacity(m_runningFade->opacity());
        const pill::PulseRing ring = pill::pulseRing(m_clock.uptime());
        const QPointF centre = QRectF(m_dot->geometry()).center() +
                               QPointF(m_dot->parentWidget()->mapTo(this, QPoint(0, 0)));
        const double radius = 4 * ring.scale;
        painter.setPen(Qt::NoPen);
        painter.setBrush(token(ui::tokens::recordingRed, ring.opacity));
        painter.drawEllipse(centre, radius, radius);
        painter.restore();
    }
    paintControlShadows(painter);
    const double stop = std::clamp(m_stopShown.value(), 0.0, 1.0);
    if (m_stopShown.target() < 1 && stop > 0) {
        const QRectF bounds = leavingStopRect();
        painter.save();
        painter.setOpacity(stop);
        painter.translate(bounds.center());
        painter.scale(compactStopScale(), compactStopScale());
        painter.translate(-bounds.center());
        StopButton::paintShadowOfFace(painter, bounds, 0, m_compactStop->isEnabled());
        StopButton::paintFace(painter, bounds, 0, m_compactStop->isEnabled());
        painter.restore();
    }
}

void NotchRecordingIndicator::paintControlShadows(QPainter& painter) {
    // Each where its control stands, in its pose; the drawer's fade with the drawer and end at
    // its band, which cuts the drawer as the pill grows.
    const auto at = [this, &painter](const QWidget& control, const auto& paint) {
        painter.save();
        painter.translate(QPointF(control.mapTo(this, QPoint(0, 0))));
        paint();
        painter.restore();
    };
    if (m_dot->isVisibleTo(this)) {
        at(*m_dot, [&] {
            painter.setOpacity(m_runningFade->opacity());
            m_dot->paintShadow(painter);
        });
    }
    if (m_compactStop->isVisibleTo(this)) at(*m_compactStop, [&] { m_compactStop->paintShadow(painter); });
    const double drawer = std::clamp(m_drawerShown.value(), 0.0, 1.0);
    if (!m_drawerBand->isVisibleTo(this) || drawer <= 0) return;
    painter.save();
    painter.setClipRect(m_drawerBand->geometry());
    painter.setOpacity(drawer);
    if (m_stop->isVisibleTo(this)) at(*m_stop, [&] { m_stop->paintShadow(painter); });
    if (m_confirmDiscard->isVisibleTo(this)) {
        at(*m_confirmDiscard, [&] {
            // Drawn as its transition draws the button: faded and grown about its centre.
            const QRectF bounds = m_confirmDiscard->rect();
            const double scale = m_confirmDiscardFade->scale();
            painter.setOpacity(painter.opacity() * std::clamp(m_confirmDiscardFade->amount(), 0.0, 1.0));
            painter.translate(bounds.center());
            painter.scale(scale, scale);
            painter.translate(-bounds.center());
            m_confirmDiscard->paintShadow(painter);
        });
    }
    painter.restore();
}

}  // namespace notch
