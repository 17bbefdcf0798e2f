#include "app/commands/URLCommands.h"

#include <QUrl>

namespace app {

bool isCommandURL(const QUrl& url) {
    return url.scheme().toLower() == QLatin1String(kCommandURLScheme);
}

std::optional<capture::URLCommand> urlCommand(const QUrl& url) {
    if (!isCommandURL(url)) return std::nullopt;
    const QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.isEmpty()) return std::nullopt;
    return capture::urlCommandNamed(std::string_view(host.constData(), host.size()));
}

void routeURLCommand(const QUrl& url, const capture::URLCommandServices& services) {
    if (const auto command = urlCommand(url)) capture::performURLCommand(*command, services);
}

}  // namespace app
