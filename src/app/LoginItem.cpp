#include "app/LoginItem.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include <QCoreApplication>
#include <QStandardPaths>

#include "foundation/AtomicFile.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEntryName = "com.quorvian.kestrelcapture-autostart.desktop";

// A path as one argument of an Exec line: in double quotes, with the characters the desktop
// entry format reserves escaped, and "%" doubled so it is never read as a field code.
std::string quotedArgument(const std::string& path) {
    std::string quoted = "\"";
    for (const char c : path) {
        // The quoting's backslash, itself escaped for the string value: two in the file.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
        if (c == '\\') {
            quoted += "\\\\";  // the backslash itself, escaped for the string value
        } else if (c == '%') {
            quoted += "%%";
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace

LoginItem::LoginItem(fs::path autostartFolder, fs::path executable)
    : m_folder(std::move(autostartFolder)), m_executable(std::move(executable)) {}

LoginItem LoginItem::standard() {
    const fs::path config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    return LoginItem(config / "autostart", QCoreApplication::applicationFilePath().toStdString());
}

fs::path LoginItem::entryFile() const { return m_folder / kEntryName; }

std::string LoginItem::entryText(const fs::path& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.1\n"
           "Name=Kestrel Capture\n"
           "Comment=Capture, mark up and record your screen\n"
           "Exec=" + quotedArgument(executable.string()) + " --background\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

settings::LoginItemStatus LoginItem::status() const {
    std::ifstream file(entryFile());
    if (!file) return settings::LoginItemStatus::notRegistered;
    std::string line;
    while (std::getline(file, line)) {
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") {
            return settings::LoginItemStatus::notRegistered;
        }
    }
    return settings::LoginItemStatus::enabled;
}

std::optional<std::string> LoginItem::setEnabled(bool enabled) {
    std::error_code error;
    if (!enabled) {
        fs::remove(entryFile(), error);
        if (error) return "Couldn't remove the login item: " + error.message();
        return std::nullopt;
    }
    const std::string program = m_executable.string();
    if (program.find_first_of("\r\n") != std::string::npos) return "The program's path can't go into a login item.";
    fs::create_directories(m_folder, error);
    if (error) return "Couldn't create the autostart folder: " + error.message();
    if (auto written = foundation::writeFileAtomically(entryFile(), entryText(m_executable)); !written) {
        return written.error().description;
    }
    return std::nullopt;
}

}  // namespace app
