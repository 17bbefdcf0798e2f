#pragma once

#include <optional>

#include <QByteArray>
#include <QStringList>

namespace app {

// What a later start hands the running instance over the local socket: a 4-byte big-endian
// length, then the arguments as a compact JSON array of strings.
QByteArray encodeInstanceMessage(const QStringList& arguments);

// The arguments in a message's body (what follows the length): the strings of a JSON array,
// other elements skipped; nothing when the body is not a JSON array.
std::optional<QStringList> decodeInstanceMessage(const QByteArray& body);

}  // namespace app
