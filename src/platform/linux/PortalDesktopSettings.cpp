#include "platform/linux/PortalDesktopSettings.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// A portal that does not answer within this many milliseconds is taken as absent.
constexpr int kReadTimeout = 3000;

QVariant unwrap(QVariant value) {
    // A variant inside a variant arrives as a QDBusVariant or as a QDBusArgument holding one.
    for (int depth = 0; depth < 4; ++depth) {
        if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const auto argument = value.value<QDBusArgument>();
            if (argument.currentType() != QDBusArgument::VariantType) break;
            QDBusVariant inner;
            argument >> inner;
            value = inner.variant();
        } else {
            break;
        }
    }
    return value;
}

}  // namespace

PortalDesktopSettings::PortalDesktopSettings(QObject* parent) : DesktopSettings(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;

    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(handleSettingChanged(QString, QString, QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("Read"));
    read << kNamespace << kKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, kReadTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                    return;
                }
                setScheme(schemeFromPortalValue(reply.arguments().constFirst()));
            });
}

std::optional<ColorScheme> PortalDesktopSettings::schemeFromPortalValue(const QVariant& value) {
    const QVariant plain = unwrap(value);
    bool ok = false;
    const uint number = plain.toUInt(&ok);
    if (!ok) return std::nullopt;
    switch (number) {
        case 1: return ColorScheme::dark;
        case 2: return ColorScheme::light;
        default: return std::nullopt;
    }
}

void PortalDesktopSettings::handleSettingChanged(const QString& nameSpace, const QString& key,
                                                 const QDBusVariant& value) {
    if (nameSpace != kNamespace || key != kKey) return;
    setScheme(schemeFromPortalValue(QVariant::fromValue(value)));
}

void PortalDesktopSettings::setScheme(std::optional<ColorScheme> scheme) {
    if (m_scheme == scheme) return;
    m_scheme = scheme;
    emit colorSchemeChanged();
}

}  // namespace platform
