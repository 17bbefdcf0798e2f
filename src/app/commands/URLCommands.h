#pragma once

#include <optional>

#include "capture/CaptureCoordinator.h"

class QUrl;

namespace app {

// The scheme of the program's command URLs, "kestrelcapture://capture" and its siblings.
inline constexpr const char* kCommandURLScheme = "kestrelcapture";

// True when the URL's scheme, lower-cased, is "kestrelcapture". Such a URL is a command, never
// a file, even when it names no command.
bool isCommandURL(const QUrl& url);

// The command a URL names: its host, as written (percent-encoded) and lower-cased, compared
// exactly with the five command names. Path, query, fragment, user and port are not read, so
// "kestrelcapture://Record/anything?x=1" is `record`; a URL without a host names nothing.
std::optional<capture::URLCommand> urlCommand(const QUrl& url);

// Carries out the command a URL names; a URL that names none is ignored without a message.
void routeURLCommand(const QUrl& url, const capture::URLCommandServices& services);

}  // namespace app
