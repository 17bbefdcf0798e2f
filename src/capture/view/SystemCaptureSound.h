#pragma once

#include <QPointer>
#include <filesystem>
#include <optional>
#include <span>

#include "capture/CaptureSound.h"

class QProcess;

namespace capture {

// The desktop's own capture sound from the freedesktop sound theme, played through the sound
// server's command-line player ("pw-play" or "paplay"). The file and the player are looked up
// on first use and kept; when either is missing the capture sound is silent. The beep is the
// windowing system's bell.
class SystemCaptureSound final : public CaptureSound {
public:
    SystemCaptureSound();
    ~SystemCaptureSound() override;
    SystemCaptureSound(const SystemCaptureSound&) = delete;
    SystemCaptureSound& operator=(const SystemCaptureSound&) = delete;

    void play() override;
    void beep() override;

    // The first of `candidates` that is a readable regular file.
    static std::optional<std::filesystem::path> firstPlayableFile(
        std::span<const std::filesystem::path> candidates);

private:
    void locate();

    bool m_located = false;
    std::optional<std::filesystem::path> m_file;
    std::optional<std::filesystem::path> m_player;
    // The player process of the sound now playing; it deletes itself once finished.
    QPointer<QProcess> m_playing;
};

}  // namespace capture
