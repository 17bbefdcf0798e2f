// What a later start sends the running instance over its socket (the body after the length),
// taken as the running instance takes it: the forwarded arguments, then each command URL.
#include <QByteArray>
#include <QUrl>

#include "FuzzSupport.h"
#include "app/commands/LaunchArguments.h"
#include "app/commands/InstanceMessage.h"
#include "app/commands/URLCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto arguments = app::decodeInstanceMessage(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!arguments) return 0;
    for (const QUrl& url : app::LaunchArguments::acceptForwarded(*arguments)) {
        (void)app::urlCommand(url);
    }
    return 0;
}
