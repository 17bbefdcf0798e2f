#include "app/commands/LaunchArguments.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "app/commands/URLCommands.h"
#include "foundation/Log.h"

namespace app {

namespace {

// "scheme:" at the start; anything else (including "a/b:c.png") is a path.
bool hasScheme(const QString& argument, QString& scheme) {
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const auto match = pattern.match(argument);
    if (!match.hasMatch()) return false;
    scheme = match.captured(1).toLower();
    return true;
}

bool isAbsoluteFileURL(const QUrl& url) {
    return url.isValid() && url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile());
}

}  // namespace

LaunchArguments LaunchArguments::parse(const QStringList& arguments,
                                       const QString& workingDirectory) {
    LaunchArguments parsed;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String(kBackgroundFlag)) {
            parsed.startedInBackground = true;
            continue;
        }
        if (argument.startsWith(QLatin1Char('-'))) {
            foundation::log::notice("Ignored the unknown option " + argument.toStdString());
            continue;
        }
        QString scheme;
        if (hasScheme(argument, scheme)) {
            if (scheme == QLatin1String(kCommandURLScheme)) {
                parsed.urls.emplace_back(argument);
                continue;
            }
            const QUrl url(argument);
            if (scheme == QLatin1String("file") && isAbsoluteFileURL(url)) {
                parsed.urls.push_back(url);
            } else {
                foundation::log::notice("Ignored the URL " + argument.toStdString());
            }
            continue;
        }
        const QFileInfo file(QDir(workingDirectory), argument);
        parsed.urls.push_back(QUrl::fromLocalFile(QDir::cleanPath(file.absoluteFilePath())));
    }
    return parsed;
}

QStringList LaunchArguments::forwarded() const {
    QStringList texts;
    if (startedInBackground) texts.push_back(QLatin1String(kBackgroundFlag));
    for (const QUrl& url : urls) texts.push_back(url.toString(QUrl::FullyEncoded));
    return texts;
}

std::vector<QUrl> LaunchArguments::acceptForwarded(const QStringList& forwarded) {
    std::vector<QUrl> urls;
    for (const QString& text : forwarded) {
        const QUrl url(text, QUrl::StrictMode);
        if (isCommandURL(url) || isAbsoluteFileURL(url)) urls.push_back(url);
    }
    return urls;
}

}  // namespace app
