// The caption language picker: its items, the setting it stores and two pickers sharing it.

#include <gtest/gtest.h>

#include <QComboBox>

#include "platform/Defaults.h"
#include "studio/captions/CaptionLanguage.h"
#include "studio/inspector/CaptionLanguagePicker.h"
#include "support/QtTestApplication.h"

namespace studio {
namespace {

std::vector<QString> items(const CaptionLanguagePicker& picker) {
    std::vector<QString> out;
    for (int i = 0; i < picker.menu()->count(); ++i) {
        out.push_back(picker.menu()->itemData(i, Qt::AccessibleDescriptionRole).toString() ==
                              "separator"
                          ? QStringLiteral("---")
                          : picker.menu()->itemText(i));
    }
    return out;
}

// Answers later, when the test says so, like the recogniser's list does.
struct PendingLanguages {
    std::vector<std::function<void(std::vector<std::string>)>> waiting;
    CaptionLanguageSource source() {
        return [this](std::function<void(std::vector<std::string>)> done) {
            waiting.push_back(std::move(done));
        };
    }
    void answer(const std::vector<std::string>& languages) {
        for (auto& done : std::exchange(waiting, {})) done(languages);
    }
};

class CaptionLanguagePickerTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::ensureApplication(); }
    platform::Defaults defaults;
    PendingLanguages languages;
};

TEST_F(CaptionLanguagePickerTest, OffersOnlyTheSystemLanguageUntilTheListComes) {
    CaptionLanguagePicker picker(defaults, languages.source());
    picker.show();
    EXPECT_EQ(items(picker), std::vector<QString>{"Same as system"});
    EXPECT_EQ(picker.menu()->currentIndex(), 0) << "nothing stored reads as the system's language";

    languages.answer({});
    EXPECT_EQ(items(picker), std::vector<QString>{"Same as system"})
        << "no divider without languages";

    picker.hide();
    picker.show();  // asked again each time it is shown
    const std::string english = CaptionLanguage::displayName("en-US");
    const std::string german = CaptionLanguage::displayName("de-DE");
    languages.answer({"de-DE", "en-US"});
    EXPECT_EQ(items(picker),
              (std::vector<QString>{"Same as system", "---", QString::fromStdString(german),
                                    QString::fromStdString(english)}));
}

TEST_F(CaptionLanguagePickerTest, ChoosingStoresTheIdentifierAndTheSystemLanguageAsEmptyText) {
    CaptionLanguagePicker picker(defaults, languages.source());
    picker.show();
    languages.answer({"de-DE", "en-US"});
    picker.choose("en-US");
    EXPECT_EQ(defaults.string(CaptionLanguage::defaultsKey), "en-US");
    picker.choose("");
    ASSERT_TRUE(defaults.hasStoredValue(CaptionLanguage::defaultsKey))
        << "an empty text, not a missing key";
    EXPECT_EQ(defaults.string(CaptionLanguage::defaultsKey), "");
    EXPECT_EQ(CaptionLanguage::stored(defaults), std::nullopt);
}

TEST_F(CaptionLanguagePickerTest, TwoPickersShowTheSameSetting) {
    CaptionLanguagePicker emptyState(defaults, languages.source());
    CaptionLanguagePicker page(defaults, languages.source());
    emptyState.show();
    page.show();
    languages.answer({"de-DE", "en-US"});
    emptyState.choose("de-DE");
    EXPECT_EQ(page.menu()->currentData().toString(), "de-DE");
    page.choose("en-US");
    EXPECT_EQ(emptyState.menu()->currentData().toString(), "en-US");
}

TEST_F(CaptionLanguagePickerTest, AStoredLanguageNoLongerOfferedStaysTheChoice) {
    defaults.setString(CaptionLanguage::defaultsKey, "fr-FR");
    CaptionLanguagePicker picker(defaults, languages.source());
    picker.show();
    languages.answer({"en-US"});
    EXPECT_EQ(picker.menu()->currentData().toString(), "fr-FR");
    EXPECT_EQ(defaults.string(CaptionLanguage::defaultsKey), "fr-FR");
}

TEST_F(CaptionLanguagePickerTest, AnAnswerForAPickerThatIsGoneIsDropped) {
    auto picker = std::make_unique<CaptionLanguagePicker>(defaults, languages.source());
    picker->show();
    picker.reset();
    languages.answer({"en-US"});  // must not touch the destroyed picker
    SUCCEED();
}

}  // namespace
}  // namespace studio
