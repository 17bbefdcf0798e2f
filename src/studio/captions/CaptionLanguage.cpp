#include "studio/captions/CaptionLanguage.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <set>

#include "platform/Defaults.h"
#include "platform/SpeechRecognizer.h"

namespace studio {

namespace {

icu::Locale localeOf(const std::string& identifier) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(identifier, status);
    return U_FAILURE(status) ? icu::Locale() : locale;
}

std::string languageTag(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::string tag = locale.toLanguageTag<std::string>(status);
    return U_FAILURE(status) ? std::string() : tag;
}

}  // namespace

std::optional<std::string> CaptionLanguage::stored(const platform::Defaults& defaults) {
    auto value = defaults.string(defaultsKey);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

std::string CaptionLanguage::displayName(const std::string& identifier) {
    icu::UnicodeString name;
    localeOf(identifier).getDisplayName(icu::Locale::getDefault(), name);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (nfc && U_SUCCESS(status)) name = nfc->normalize(name, status);
    std::string text;
    name.toUTF8String(text);
    return text.empty() ? identifier : text;
}

void CaptionLanguage::sortByDisplayName(std::vector<std::string>& locales) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(locales.size());
    for (auto& locale : locales) keyed.emplace_back(displayName(locale), std::move(locale));
    // UTF-8 byte order is code-point order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    locales.clear();
    for (auto& [key, locale] : keyed) locales.push_back(std::move(locale));
}

std::vector<std::string> CaptionLanguage::availableLanguages(std::span<platform::SpeechRecognizer* const> engines) {
    std::vector<std::string> languages;
    std::set<std::string> seen;
    for (const auto* engine : engines) {
        for (const auto& locale : engine->supportedLocales()) {
            if (seen.insert(locale).second) languages.push_back(locale);
        }
    }
    sortByDisplayName(languages);
    return languages;
}

std::optional<std::string> CaptionLanguage::matchingLocale(const std::vector<std::string>& supported,
                                                           const std::optional<std::string>& requested) {
    const icu::Locale wanted = requested ? localeOf(*requested) : icu::Locale::getDefault();
    const std::string tag = languageTag(wanted);
    const std::string language = wanted.getLanguage();
    const std::string region = wanted.getCountry();
    std::string shortTag = language;
    if (!region.empty()) shortTag = shortTag.empty() ? region : shortTag + "-" + region;
    if (supported.empty()) return std::nullopt;
    for (const auto& candidate : supported) {
        const std::string candidateTag = languageTag(localeOf(candidate));
        if (candidateTag == tag || candidateTag == shortTag) return candidate;
    }
    for (const auto& candidate : supported) {
        if (localeOf(candidate).getLanguage() == language) return candidate;
    }
    for (const auto& candidate : supported) {
        if (std::string(localeOf(candidate).getLanguage()) == "en") return candidate;
    }
    return std::nullopt;
}

}  // namespace studio
