#include "capture/view/CaptureCountdownPresenter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "ui/DesignTokens.h"
#include "foundation/Log.h"
#include "ui/Motion.h"
#include "platform/InputMonitor.h"
#include "platform/ScreenProvider.h"

namespace capture {
namespace {

// The Escape key as the key monitor names keys (macOS virtual key codes).
constexpr int kEscapeKeyCode = 53;
constexpr double kCornerRadius = 28;
constexpr int kDigitSize = 76;
constexpr int kButtonBottomSpace = 12;
// The plate: a dark translucent fill over a lighter frosted one, as one colour on X11, where
// nothing blurs what lies behind a window.
constexpr double kFrostOpacity = 0.35;

QPainterPath platePath(const QRectF& bounds) {
    QPainterPath path;
    path.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    return path;
}

}  // namespace

CaptureCountdownModel::CaptureCountdownModel(int remaining, QObject* parent)
    : QObject(parent), m_remaining(remaining) {}

void CaptureCountdownModel::setRemaining(int remaining) {
    if (remaining == m_remaining) {
        return;
    }
    m_remaining = remaining;
    emit remainingChanged();
}

CaptureCountdownView::CaptureCountdownView(int seconds, std::function<void()> onCancel)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint),
      m_model(new CaptureCountdownModel(seconds, this)),
      m_shown(seconds),
      m_ticker(ui::motionClock(), [this](double elapsed) {
          const bool moving = m_roll.step(elapsed, kRollSpring);
          update();
          return moving;
      }) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kSide, kSide);
    // Without a compositor the corners outside the plate would show black: cut them away.
    setMask(QRegion(platePath(QRectF(0, 0, kSide, kSide)).toFillPolygon().toPolygon()));

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->setToolTip(QStringLiteral("Cancel countdown (Esc)"));
    m_cancel->setFont(ui::interfaceFont(10, QFont::Normal));  // the caption style
    QColor label = ui::tokens::onAccent.resolve(ui::Appearance::dark, 0.85);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; "
                                           "border: none; padding: 0; }")
                                .arg(label.name(QColor::HexArgb)));
    connect(m_cancel, &QPushButton::clicked, this, [action = std::move(onCancel)] {
        if (action) action();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, kButtonBottomSpace);
    layout->addStretch(1);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);

    connect(m_model, &CaptureCountdownModel::remainingChanged, this, &CaptureCountdownView::digitChanged);
}

void CaptureCountdownView::digitChanged() {
    m_previous = m_shown;
    m_shown = m_model->remaining();
    m_roll.jumpTo(0);
    m_roll.setTarget(1);
    m_ticker.start();
    update();
}

void CaptureCountdownView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, kSide, kSide);
    const QPainterPath plate = platePath(bounds);
    painter.fillPath(plate,
                     ui::tokens::controlFillStrong.resolve(ui::Appearance::dark, kFrostOpacity));
    painter.fillPath(plate, ui::tokens::scrim.resolve(ui::Appearance::dark));

    painter.setPen(ui::tokens::onAccent.resolve(ui::Appearance::dark));
    painter.setFont(ui::interfaceFont(kDigitSize, QFont::DemiBold));
    const QString digit = QString::number(m_shown);
    if (!m_roll.isMoving()) {
        painter.drawText(bounds, Qt::AlignCenter, digit);
        return;
    }
    // Counting down: the old digit drops out below as the new one comes in from above.
    const double p = std::clamp(m_roll.value(), 0.0, 1.0);
    const double travel = kDigitSize;
    painter.setClipPath(plate);
    painter.setOpacity(1 - p);
    painter.drawText(bounds.translated(0, p * travel), Qt::AlignCenter, QString::number(m_previous));
    painter.setOpacity(p);
    painter.drawText(bounds.translated(0, -(1 - p) * travel), Qt::AlignCenter, digit);
}

CaptureCountdownPresenter::CaptureCountdownPresenter(foundation::Scheduler& scheduler,
                                                     const platform::ScreenProvider* screens,
                                                     platform::InputMonitor* globalKeys,
                                                     QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_screens(screens), m_globalKeys(globalKeys) {}

CaptureCountdownPresenter::~CaptureCountdownPresenter() { cancel(); }

void CaptureCountdownPresenter::run(std::int64_t seconds, std::optional<std::uint32_t> displayID,
                                    std::function<void(bool)> done) {
    if (m_isRunning) {
        if (done) done(false);
        return;
    }
    if (seconds < 1) {
        if (done) done(true);
        return;
    }
    const foundation::Uuid runID = foundation::Uuid::make();
    m_runID = runID;
    m_done = std::move(done);
    setRunning(true);

    QCoreApplication* application = QCoreApplication::instance();
    if (application) {
        application->installEventFilter(this);
        m_escapeFilterInstalled = true;
    }
    watchGlobalEscape(runID);

    showPanel(static_cast<int>(std::min<std::int64_t>(seconds, INT_MAX)), displayID);
    QPointer<CaptureCountdownPresenter> self(this);
    m_pending = m_scheduler.schedule(kTickSeconds, [self, runID] {
        if (self) self->tick(runID);
    });
}

void CaptureCountdownPresenter::tick(foundation::Uuid runID) {
    if (m_runID != runID) {
        return;
    }
    QPointer<CaptureCountdownPresenter> self(this);
    const int shown = m_panel ? m_panel->model().remaining() : 1;
    if (shown > 1) {
        m_panel->model().setRemaining(shown - 1);
        m_pending = m_scheduler.schedule(kTickSeconds, [self, runID] {
            if (self) self->tick(runID);
        });
        return;
    }
    // The last digit has had its second: the window goes before the capture is taken.
    hidePanel();
    m_pending = m_scheduler.schedule(kSettleSeconds, [self, runID] {
        if (self) self->settle(runID);
    });
}

void CaptureCountdownPresenter::settle(foundation::Uuid runID) {
    if (m_runID != runID) {
        return;
    }
    std::function<void(bool)> done = std::exchange(m_done, {});
    cancel();
    if (done) done(true);
}

void CaptureCountdownPresenter::cancel() {
    m_pending.cancel();
    m_pending = {};
    m_runID.reset();
    setRunning(false);
    hidePanel();
    if (m_escapeFilterInstalled) {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->removeEventFilter(this);
        }
        m_escapeFilterInstalled = false;
    }
    stopWatchingGlobalEscape();
    // Last, so a caller that starts a new countdown from here finds everything idle.
    if (auto done = std::exchange(m_done, {})) {
        done(false);
    }
}

void CaptureCountdownPresenter::watchGlobalEscape(foundation::Uuid runID) {
    if (!m_globalKeys) return;
    if (const auto started = m_globalKeys->startWatching(); !started) {
        foundation::log::notice(std::string("Countdown: Escape in other applications won't "
                                            "cancel it: ") +
                                std::string(platform::describe(started.error())));
        return;
    }
    m_globalEscape = connect(m_globalKeys, &platform::InputMonitor::keyPressed, this,
                             [this, runID](int macKeyCode) {
                                 if (macKeyCode != kEscapeKeyCode) return;
                                 // The press can't be taken from the other application; the
                                 // cancel runs on its own turn of the event loop, and only if
                                 // this run is still the current one.
                                 QMetaObject::invokeMethod(
                                     this,
                                     [this, runID] {
                                         if (m_runID == runID) cancel();
                                     },
                                     Qt::QueuedConnection);
                             });
}

void CaptureCountdownPresenter::stopWatchingGlobalEscape() {
    if (!m_globalEscape) return;
    disconnect(m_globalEscape);
    m_globalEscape = {};
    m_globalKeys->stopWatching();
}

int CaptureCountdownPresenter::remaining() const {
    return m_panel ? m_panel->model().remaining() : 0;
}

QRectF CaptureCountdownPresenter::panelFrame(std::optional<std::uint32_t> displayID) const {
    const QSizeF size(CaptureCountdownView::kSide, CaptureCountdownView::kSide);
    std::optional<QRectF> screenFrame;
    if (m_screens) {
        if (displayID) {
            for (const platform::Screen& screen : m_screens->screens()) {
                if (screen.displayID == *displayID) {
                    screenFrame = screen.frame;
                    break;
                }
            }
        }
        if (!screenFrame) {
            if (const auto main = m_screens->mainScreen()) screenFrame = main->frame;
        }
    }
    if (!screenFrame) {
        return QRectF(QPointF(0, 0), size);
    }
    return QRectF(screenFrame->center() - QPointF(size.width() / 2, size.height() / 2), size);
}

bool CaptureCountdownPresenter::eventFilter(QObject* watched, QEvent* event) {
    if (m_isRunning && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CaptureCountdownPresenter::setRunning(bool running) {
    if (running == m_isRunning) {
        return;
    }
    m_isRunning = running;
    emit isRunningChanged();
}

void CaptureCountdownPresenter::showPanel(int seconds, std::optional<std::uint32_t> displayID) {
    hidePanel();
    QPointer<CaptureCountdownPresenter> self(this);
    auto* view = new CaptureCountdownView(seconds, [self] {
        if (self) self->cancel();
    });
    view->setGeometry(panelFrame(displayID).toRect());
    if (m_registerAlwaysHidden) m_registerAlwaysHidden(view);
    view->show();
    view->raise();
    m_panel = view;
}

void CaptureCountdownPresenter::hidePanel() {
    if (CaptureCountdownView* view = m_panel) {
        m_panel = nullptr;
        view->hide();
        // Later: the Cancel button's click may be what got us here.
        view->deleteLater();
    }
}

}  // namespace capture
