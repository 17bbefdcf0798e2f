// The text module (kestrelcapture-text.so): Tesseract for text in pictures, whisper.cpp and
// PocketSphinx for speech, behind one table.
#include "platform/linux/RecognitionBackend.h"

#include "platform/SpeechRecognizer.h"
#include "platform/linux/LocalSpeechRecognizers.h"
#include "platform/linux/TesseractTextRecognizer.h"

namespace platform {

namespace {

class InstalledRecognizers final : public TextBackend {
public:
    std::unique_ptr<TextRecognizer> textRecognizer() const override {
        return std::make_unique<TesseractTextRecognizer>();
    }
    std::vector<std::unique_ptr<SpeechRecognizer>> speechRecognizers(
        const std::filesystem::path& modelFolder) const override {
        return installedSpeechRecognizers(modelFolder);
    }
};

}  // namespace

}  // namespace platform

extern "C" __attribute__((visibility("default"))) void* kestrelcapture_text_backend() {
    static platform::InstalledRecognizers text;
    return static_cast<platform::TextBackend*>(&text);
}
