#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {
class Defaults;
class SpeechRecognizer;
}  // namespace platform

namespace studio {

// The language captions are transcribed in: a BCP-47 identifier stored for all recordings,
// and the languages this computer can recognise.
struct CaptionLanguage {
    static constexpr const char* defaultsKey = "recordingStudio.captionLanguage";

    // None when nothing (or an empty text) is stored; the identifier is not checked.
    static std::optional<std::string> stored(const platform::Defaults& defaults);
    // What the picker lists: each engine's languages, first engine first, each once, sorted
    // by display name.
    static std::vector<std::string> availableLanguages(std::span<platform::SpeechRecognizer* const> engines);
    // By the name of each language in the user's language (the identifier when there is none),
    // in code-point order; equal names keep their order.
    static void sortByDisplayName(std::vector<std::string>& locales);
    static std::string displayName(const std::string& locale);
    // The locale to recognise `requested` (the user's own locale when none) with: the same
    // identifier, else the same language, else English; none when nothing fits.
    static std::optional<std::string> matchingLocale(const std::vector<std::string>& supported,
                                                     const std::optional<std::string>& requested);
};

}  // namespace studio
