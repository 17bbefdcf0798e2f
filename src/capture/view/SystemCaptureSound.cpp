#include "capture/view/SystemCaptureSound.h"

#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <system_error>

#include "foundation/Log.h"

namespace capture {

namespace fs = std::filesystem;

namespace {

// The freedesktop sound theme's names for a screenshot, then for a camera shutter.
const std::array<fs::path, 2> kSoundFiles{
    "/usr/share/sounds/freedesktop/stereo/screen-capture.oga",
    "/usr/share/sounds/freedesktop/stereo/camera-shutter.oga",
};

// Players that decode Ogg Vorbis and speak to the running sound server.
constexpr std::array kPlayers{"pw-play", "paplay"};

}  // namespace

SystemCaptureSound::SystemCaptureSound() = default;

// A sound still playing finishes on its own; its process deletes itself when it ends.
SystemCaptureSound::~SystemCaptureSound() = default;

std::optional<fs::path> SystemCaptureSound::firstPlayableFile(
    std::span<const fs::path> candidates) {
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), R_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

void SystemCaptureSound::locate() {
    m_located = true;
    m_file = firstPlayableFile(kSoundFiles);
    for (const char* name : kPlayers) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) {
            m_player = fs::path(found.toStdString());
            break;
        }
    }
    if (!m_file || !m_player) {
        foundation::log::notice(
            "No capture sound: the freedesktop sound theme or a sound player is missing");
    }
}

void SystemCaptureSound::play() {
    if (!m_located) locate();
    if (!m_file || !m_player) return;

    if (m_playing && m_playing->state() != QProcess::NotRunning) {
        m_playing->kill();
    }
    auto* process = new QProcess();
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) process->deleteLater();
                     });
    process->start(QString::fromStdString(m_player->native()),
                   QStringList{QString::fromStdString(m_file->native())});
    m_playing = process;
}

void SystemCaptureSound::beep() { QApplication::beep(); }

}  // namespace capture
