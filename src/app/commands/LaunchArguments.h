#pragma once

#include <vector>

#include <QString>
#include <QStringList>
#include <QUrl>

namespace app {

// What a start of the program was given. The autostart entry passes `--background`, which
// stands for the system's "started as a login item": such a start shows nothing. Everything
// else is a "kestrelcapture:" command URL, a file URL or a file path.
struct LaunchArguments {
    static constexpr const char* kBackgroundFlag = "--background";

    bool startedInBackground = false;
    // Command URLs and files (as file URLs with absolute paths), in the order given.
    std::vector<QUrl> urls;

    // The arguments without the program's name. Relative paths are taken from
    // `workingDirectory`; other options and URLs of other schemes are ignored.
    static LaunchArguments parse(const QStringList& arguments, const QString& workingDirectory);

    // What the running instance is handed: the background flag when given, then the URLs as
    // text.
    QStringList forwarded() const;
    // What the running instance accepts of a later start's text: command URLs and absolute
    // file URLs; anything else is dropped.
    static std::vector<QUrl> acceptForwarded(const QStringList& forwarded);
};

}  // namespace app
