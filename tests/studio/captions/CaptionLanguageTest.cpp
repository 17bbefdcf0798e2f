#include "studio/captions/CaptionLanguage.h"

#include <unicode/locid.h>

#include <gtest/gtest.h>

#include "platform/Defaults.h"
#include "platform/fake/FakeSpeechRecognizer.h"

namespace {

using studio::CaptionLanguage;

TEST(CaptionLanguage, StoredChoice) {
    platform::Defaults defaults;
    EXPECT_EQ(CaptionLanguage::stored(defaults), std::nullopt);
    defaults.setString(CaptionLanguage::defaultsKey, "");
    EXPECT_EQ(CaptionLanguage::stored(defaults), std::nullopt);
    defaults.setString(CaptionLanguage::defaultsKey, "xx-YY");
    EXPECT_EQ(CaptionLanguage::stored(defaults), "xx-YY");  // not checked here
}

TEST(CaptionLanguage, MatchesExactlyThenByLanguageThenEnglish) {
    struct Case {
        const char* name;
        std::vector<std::string> supported;
        std::optional<std::string> requested;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"exact", {"en-US", "fr-CA", "fr-FR"}, "fr-CA", "fr-CA"},
        {"same language", {"en-US", "fr-FR"}, "fr-CA", "fr-FR"},
        {"English pass, first listed", {"en-GB", "en-US"}, "de-DE", "en-GB"},
        {"nothing fits", {"fr-FR"}, "de-DE", std::nullopt},
        {"no engines' languages", {}, "en-US", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptionLanguage::matchingLocale(c.supported, c.requested), c.expected);
    }
    // No request: the user's own locale.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de", "AT"), status);
    EXPECT_EQ(CaptionLanguage::matchingLocale({"en-US", "de-DE"}, std::nullopt), "de-DE");
    icu::Locale::setDefault(icu::Locale("en", "US"), status);
}

TEST(CaptionLanguage, ListsEachLanguageOnceSortedByName) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en", "US"), status);
    platform::FakeSpeechRecognizer whisper({"fr-FR", "en-US", "de-DE"});
    platform::FakeSpeechRecognizer sphinx({"en-US"});
    std::vector<platform::SpeechRecognizer*> engines{&whisper, &sphinx};
    EXPECT_EQ(CaptionLanguage::availableLanguages(engines), (std::vector<std::string>{"en-US", "fr-FR", "de-DE"}));
    EXPECT_EQ(CaptionLanguage::displayName("de-DE"), "German (Germany)");
}

}  // namespace
