#include "app/commands/InstanceMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

namespace app {

QByteArray encodeInstanceMessage(const QStringList& arguments) {
    const QByteArray body =
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    QByteArray message(4, '\0');
    qToBigEndian(quint32(body.size()), message.data());
    return message + body;
}

std::optional<QStringList> decodeInstanceMessage(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray()) return std::nullopt;
    QStringList arguments;
    for (const QJsonValue& value : document.array()) {
        if (value.isString()) arguments.push_back(value.toString());
    }
    return arguments;
}

}  // namespace app
