#include "app/DockIconPolicy.h"

#include <system_error>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace app {

DockIconPolicy::DockIconPolicy(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

bool DockIconPolicy::showsDockIcon(const platform::Defaults& defaults) {
    return settings::read(defaults, settings::showsDockIcon);
}

void DockIconPolicy::install() {
    seedShowsDockIcon();
    apply();
    if (m_installed) return;
    m_installed = true;
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

void DockIconPolicy::seedShowsDockIcon() {
    if (settings::isStored(m_services.defaults, settings::showsDockIcon)) return;
    std::error_code error;
    const bool hasData = std::filesystem::exists(m_services.storageRoot, error);
    settings::write(m_services.defaults, settings::showsDockIcon, hasData);
    m_isFirstLaunch = !hasData;
}

void DockIconPolicy::apply() {
    const bool windowOpen = m_services.hasVisibleAppWindow && m_services.hasVisibleAppWindow();
    const ActivationPolicy wanted = showsDockIcon(m_services.defaults) || windowOpen
                                        ? ActivationPolicy::regular
                                        : ActivationPolicy::accessory;
    if (m_applied && wanted == m_policy) return;
    m_applied = true;
    m_policy = wanted;
    if (wanted == ActivationPolicy::regular && m_services.applyIconStyle) {
        m_services.applyIconStyle();
    }
    emit activationPolicyChanged();
}

bool DockIconPolicy::qtHasVisibleAppWindow() {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        const Qt::WindowType type = widget->windowType();
        if (type != Qt::Window && type != Qt::Dialog) continue;
        if (widget->windowFlags() & Qt::FramelessWindowHint) continue;
        return true;
    }
    return false;
}

bool DockIconPolicy::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Close) {
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
            scheduleApply();
        }
    }
    return QObject::eventFilter(watched, event);
}

void DockIconPolicy::scheduleApply() {
    if (m_applyScheduled) return;
    m_applyScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_applyScheduled = false;
        apply();
    });
}

}  // namespace app
