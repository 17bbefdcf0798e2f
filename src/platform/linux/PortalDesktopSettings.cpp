#include "platform/linux/PortalDesktopSettings.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
const QString kMotionNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kMotionKey = QStringLiteral("enable-animations");
const QString kBackgroundNamespace = QStringLiteral("org.gnome.desktop.background");
const QString kPictureKey = QStringLiteral("picture-uri");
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

    // Taken as the whole message: a slot with a QDBusVariant parameter is refused here.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(handleSettingChanged(QDBusMessage)));

    read(kNamespace, kKey, [this](const QVariant& value) { setScheme(schemeFromPortalValue(value)); });
    read(kMotionNamespace, kMotionKey, [this](const QVariant& value) {
        setReduceMotion(reduceMotionFromPortalValue(value));
    });
    read(kBackgroundNamespace, kPictureKey, [this](const QVariant& value) { m_picture = pictureFromPortalValue(value); });
}

std::optional<std::filesystem::path> PortalDesktopSettings::pictureFromPortalValue(const QVariant& value) {
    const QUrl url(unwrap(value).toString());
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    return std::filesystem::path(url.toLocalFile().toStdString());
}

std::optional<std::filesystem::path> PortalDesktopSettings::desktopPicture() const {
    if (!m_picture) return std::nullopt;
    const QFileInfo file(QString::fromStdString(m_picture->string()));
    if (!file.isFile() || !file.isReadable()) return std::nullopt;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    if (!type.name().startsWith(QStringLiteral("image/"))) return std::nullopt;
    return m_picture;
}

void PortalDesktopSettings::read(const QString& nameSpace, const QString& key,
                                 std::function<void(const QVariant&)> answer) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    message << nameSpace << key;
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(message, kReadTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                    return;
                }
                answer(reply.arguments().constFirst());
            });
}

bool PortalDesktopSettings::reduceMotionFromPortalValue(const QVariant& value) {
    const QVariant plain = unwrap(value);
    return plain.metaType() == QMetaType::fromType<bool>() && !plain.toBool();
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

void PortalDesktopSettings::handleSettingChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 3) return;
    settingChanged(arguments[0].toString(), arguments[1].toString(), arguments[2]);
}

void PortalDesktopSettings::settingChanged(const QString& nameSpace, const QString& key, const QVariant& value) {
    if (nameSpace == kMotionNamespace && key == kMotionKey) {
        setReduceMotion(reduceMotionFromPortalValue(value));
        return;
    }
    if (nameSpace == kBackgroundNamespace && key == kPictureKey) {
        m_picture = pictureFromPortalValue(value);
        return;
    }
    if (nameSpace != kNamespace || key != kKey) return;
    setScheme(schemeFromPortalValue(value));
}

void PortalDesktopSettings::setScheme(std::optional<ColorScheme> scheme) {
    if (m_scheme == scheme) return;
    m_scheme = scheme;
    emit colorSchemeChanged();
}

}  // namespace platform

namespace platform {

void PortalDesktopSettings::setReduceMotion(bool reduceMotion) {
    if (m_reduceMotion == reduceMotion) return;
    m_reduceMotion = reduceMotion;
    emit reduceMotionChanged();
}

}  // namespace platform
