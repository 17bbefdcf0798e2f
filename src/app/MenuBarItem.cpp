#include "app/MenuBarItem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "ui/DesignTokens.h"
#include "ui/KestrelGlyph.h"
#include "platform/ScreenLookup.h"
#include "foundation/Clock.h"
#include "notch/NotchPresenter.h"

namespace app {

namespace {

const QString kIdleToolTip = QStringLiteral("Kestrel Capture");
constexpr QSize kIdleImageSize{19, 18};
constexpr QSize kRecordingImageSize{12, 12};

QImage blankImage(QSize logicalSize, double devicePixelRatio) {
    QImage image(logicalSize * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

// Appearance -------------------------------------------------------------------------------------

MenuBarItem::Appearance MenuBarItem::Appearance::current(capture::ScreenRecordingState state,
                                                        double elapsedSeconds) {
    using State = capture::ScreenRecordingState;
    switch (state) {
        case State::idle:
        case State::finishing:
            return idle();
        case State::starting:
        case State::recording:
        case State::paused:
            return recording(elapsedText(elapsedSeconds), state == State::paused);
    }
    return idle();
}

bool MenuBarItem::Appearance::operator==(const Appearance& other) const {
    if (kind != other.kind) return false;
    if (kind == Kind::idle) return true;
    return elapsed == other.elapsed && paused == other.paused;
}

std::string MenuBarItem::elapsedText(double elapsedSeconds) {
    // Negative and non-finite times count as 0; absurdly long ones are capped so the cast
    // stays defined.
    const double floored =
        std::isfinite(elapsedSeconds) ? std::clamp(std::floor(elapsedSeconds), 0.0, 1e12) : 0.0;
    const auto s = static_cast<long long>(floored);
    char text[48];
    if (s > 3599) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    }
    return text;
}

std::string MenuBarItem::title(const Appearance& appearance) {
    if (appearance.kind == Appearance::Kind::idle) return {};
    return " " + appearance.elapsed;
}

QString MenuBarItem::toolTip(const Appearance& appearance) {
    if (appearance.kind == Appearance::Kind::idle) return kIdleToolTip;
    // A tray item has no title beside its picture, so the time goes into the tool tip.
    const QString state = appearance.paused ? QStringLiteral("Recording paused")
                                            : QStringLiteral("Recording");
    return state + QString::fromStdString(title(appearance));
}

// Pictures ---------------------------------------------------------------------------------------

QImage MenuBarItem::idleImage(double devicePixelRatio) {
    QImage image = blankImage(kIdleImageSize, devicePixelRatio);
    QPainter painter(&image);
    ui::drawKestrelGlyph(painter, QRectF(QPointF(0, 0), QSizeF(kIdleImageSize)));
    painter.end();
    return image;
}

QImage MenuBarItem::recordingImage(bool paused, double devicePixelRatio) {
    QImage image = blankImage(kRecordingImageSize, devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (paused) {
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(3, 2, 2.5, 8), 1, 1);
        painter.drawRoundedRect(QRectF(6.5, 2, 2.5, 8), 1, 1);
    } else {
        painter.setBrush(ui::tokens::recordingRed.resolve(ui::appAppearance()));
        painter.drawEllipse(QRectF(2, 2, 8, 8));
    }
    painter.end();
    return image;
}

// The item ---------------------------------------------------------------------------------------

MenuBarItem::MenuBarItem(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

MenuBarItem::~MenuBarItem() {
    m_services.notch.setOnExpandedChange({});
}

void MenuBarItem::install() {
    if (m_installed) return;
    m_installed = true;
    platform::StatusItem& item = m_services.statusItem;
    item.setToolTip(kIdleToolTip);
    connect(&item, &platform::StatusItem::clicked, this, &MenuBarItem::handleClick);
    m_services.notch.setOnExpandedChange([this](bool) { refreshHighlight(); });
    // The picture first: a tray item without one is not shown.
    recorderChanged(capture::ScreenRecordingState::idle, 0);
    item.install();
}

void MenuBarItem::recorderChanged(capture::ScreenRecordingState state, double elapsedSeconds) {
    apply(Appearance::current(state, elapsedSeconds));
}

void MenuBarItem::apply(const Appearance& appearance) {
    if (m_shownAppearance && *m_shownAppearance == appearance) return;
    if (!m_installed) return;
    m_shownAppearance = appearance;
    platform::StatusItem& item = m_services.statusItem;
    using Kind = platform::StatusItem::ImageKind;
    if (appearance.kind == Appearance::Kind::idle) {
        item.setImage(idleImage(), Kind::templated);
    } else {
        item.setImage(recordingImage(appearance.paused),
                      appearance.paused ? Kind::templated : Kind::original);
    }
    item.setToolTip(toolTip(appearance));
}

void MenuBarItem::handleClick(platform::StatusItem::Click click, QPoint position) {
    if (click == platform::StatusItem::Click::secondary) {
        m_services.notch.collapse();
        m_menu = m_services.makeMenu();
        if (m_menu) {
            connect(m_menu.get(), &QMenu::aboutToHide, this, &MenuBarItem::refreshHighlight);
            m_menu->popup(position);
        }
        refreshHighlight();
        return;
    }
    // The screen the item sits on, else the one clicked on.
    const auto itemRect = m_services.statusItem.geometry();
    std::optional<platform::Screen> screen = m_services.screens.screenContaining(
        itemRect ? QPointF(itemRect->center()) : QPointF(position));
    if (!screen) screen = m_services.screens.screenContaining(QPointF(position));
    m_services.notch.toggleHome(screen);
    refreshHighlight();
}

void MenuBarItem::refreshHighlight() {
    m_services.statusItem.setHighlighted(m_services.notch.isExpanded());
    // Once more on the next turn, when the presenter has settled.
    QPointer<MenuBarItem> self(this);
    m_services.scheduler.schedule(0, [self] {
        if (self) self->m_services.statusItem.setHighlighted(self->m_services.notch.isExpanded());
    });
}

}  // namespace app
