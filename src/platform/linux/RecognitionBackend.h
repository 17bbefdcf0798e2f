#pragma once

#include <filesystem>
#include <memory>
#include <vector>

namespace platform {

class FaceDetector;
class ImageAnalysis;
class PersonCutout;
class SpeechRecognizer;
class TextRecognizer;

// What the text module (Tesseract for text; whisper.cpp and PocketSphinx for speech) offers.
class TextBackend {
public:
    [[nodiscard]] virtual std::unique_ptr<TextRecognizer> textRecognizer() const = 0;
    [[nodiscard]] virtual std::vector<std::unique_ptr<SpeechRecognizer>> speechRecognizers(
        const std::filesystem::path& modelFolder) const = 0;

protected:
    ~TextBackend() = default;  // the module owns its table
};

// What the faces module (OpenCV: faces, the person mask and the cut-out's filters) offers.
class FacesBackend {
public:
    [[nodiscard]] virtual std::unique_ptr<FaceDetector> faceDetector() const = 0;
    [[nodiscard]] virtual std::unique_ptr<ImageAnalysis> imageAnalysis() const = 0;
    // `analysis` outlives the cut-out.
    [[nodiscard]] virtual std::unique_ptr<PersonCutout> personCutout(ImageAnalysis& analysis,
                                                                     bool smoothsOverTime) const = 0;

protected:
    ~FacesBackend() = default;  // the module owns its table
};

}  // namespace platform
