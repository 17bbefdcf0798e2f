#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "platform/MovieReader.h"
#include "studio/export/AnimatedImageError.h"
#include "studio/export/GIFExportOptions.h"

namespace studio {

// Turns a finished movie into an animated GIF or PNG: reads the movie's pictures in order,
// takes for every slot of a fixed grid of the frame rate the first picture at or after the
// slot's time (less half a millisecond), and hands it to the writer stamped with the slot's
// time in hundredths of a second. Knows nothing of recordings or edits.
class GIFEncoder {
public:
    enum class GIFError {
        // No positive duration, no video, or not one picture taken.
        noVideo,
        // The movie's pictures couldn't be read and the reader said nothing more.
        couldNotWrite,
    };
    // Errors of the movie reader (Cancelled among them) and of the writers come through as
    // they are.
    using Error = std::variant<GIFError, platform::MovieError, AnimatedImageError>;

    // Share of the movie done, 0…1, called on the encoding thread; the last call is 1.
    using Progress = std::function<void(double)>;

    // Blocks until the file is written: call off the main thread. `framesPerSecond` is held to
    // 1…50. `isCancelled` is asked once per picture; a cancelled run ends with
    // MovieError::Cancelled before the next picture is used. A failed run may leave a partly
    // written file at `output`; removing it is the caller's task. The output's folder is
    // made when missing.
    [[nodiscard]] static std::expected<void, Error> encodeFrames(
        const platform::MovieReader& reader, const std::filesystem::path& movie,
        const std::filesystem::path& output, int framesPerSecond, GIFExportOptions::Kind kind,
        const Progress& progress, const platform::MovieReader::CancelCheck& isCancelled = {});

    // The stamp of grid slot `slot`: slot × 100 ÷ fps in hundredths, halves rounded up.
    [[nodiscard]] static int stamp(int slot, int framesPerSecond);
};

// A sentence for the user: "There was no picture to make a GIF from." for noVideo.
std::string describe(const GIFEncoder::Error& error);

}  // namespace studio
