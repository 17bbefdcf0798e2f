#include "settings/view/UploadSettingsGroup.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "settings/view/SettingsControls.h"
#include "support/QtTestApplication.h"

namespace settings {
namespace {

// An account in memory whose token saves wait until the test answers them.
struct MemoryAccount {
    static std::optional<std::string> check(const std::string& url) {
        if (url.starts_with("http://")) return "The worker URL must start with https:// unless it points to this computer.";
        return std::nullopt;
    }

    std::string workerURL;
    std::optional<std::string> token;
    std::vector<std::string> savedTokens;
    std::function<void(std::optional<std::string>)> pendingSave;
    std::function<void()> changed;

    UploadAccount account() {
        return {
            .workerURL = [this] { return workerURL; },
            .hasToken = [this] { return token.has_value(); },
            .saveWorkerURL = [this](const std::string& url) -> std::optional<std::string> {
                if (auto problem = check(url)) return problem;
                workerURL = url;
                return std::nullopt;
            },
            .checkWorkerURL = &MemoryAccount::check,
            .saveToken =
                [this](const std::string& typed, std::function<void(std::optional<std::string>)> done) {
                    savedTokens.push_back(typed);
                    pendingSave = [this, typed, done = std::move(done)](std::optional<std::string> refusal) {
                        if (!refusal) token = typed.empty() ? std::nullopt : std::optional(typed);
                        done(refusal);
                    };
                },
            .observe = [this](QObject*, std::function<void()> call) { changed = std::move(call); },
        };
    }
};

class UploadSettingsGroupTest : public testing::Test {
protected:
    QApplication& m_app = testing_support::ensureApplication();
    MemoryAccount m_memory{.workerURL = "https://up.example"};
};

TEST_F(UploadSettingsGroupTest, ShowsTheAddressAndOnlyWhetherATokenIsSaved) {
    m_memory.token = "secret";
    UploadSettingsGroup group(m_memory.account());
    EXPECT_EQ(group.workerField()->text(), QStringLiteral("https://up.example"));
    EXPECT_EQ(group.tokenField()->text(), QString()) << "the token is never read back";
    EXPECT_EQ(group.tokenField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(group.tokenStatus()->text(), QStringLiteral("A token is saved."));
    EXPECT_FALSE(group.removeTokenButton()->isHidden());
    EXPECT_FALSE(group.saveTokenButton()->isEnabled()) << "nothing typed";
}

TEST_F(UploadSettingsGroupTest, ARefusedAddressShowsWhyUnderItsField) {
    UploadSettingsGroup group(m_memory.account());
    group.workerField()->setText(QStringLiteral("http://far.example"));
    emit group.workerField()->returnPressed();
    EXPECT_FALSE(group.workerError()->isHidden());
    EXPECT_EQ(group.workerError()->text(),
              QStringLiteral("The worker URL must start with https:// unless it points to this computer."));
    EXPECT_EQ(m_memory.workerURL, "https://up.example");

    EXPECT_TRUE(group.workerSaved()->isHidden()) << "nothing was saved";

    group.workerField()->setText(QStringLiteral("https://new.example"));
    emit group.workerField()->returnPressed();
    EXPECT_TRUE(group.workerError()->isHidden());
    EXPECT_EQ(m_memory.workerURL, "https://new.example");
}

// "Save" says that it saved, until the address is edited again; an address stored by hand that
// can't be used says why at once.
TEST_F(UploadSettingsGroupTest, ASavedAddressSaysSoAndAStoredOneThatCantBeUsedSaysWhy) {
    UploadSettingsGroup group(m_memory.account());
    EXPECT_TRUE(group.workerError()->isHidden());
    EXPECT_TRUE(group.workerSaved()->isHidden());
    group.workerField()->setText(QStringLiteral("https://saved.example"));
    emit group.workerField()->returnPressed();
    EXPECT_FALSE(group.workerSaved()->isHidden());
    EXPECT_EQ(group.workerSaved()->text(), QStringLiteral("Saved."));
    emit group.workerField()->textEdited(QStringLiteral("https://saved.example/"));
    EXPECT_TRUE(group.workerSaved()->isHidden());
    group.workerField()->clear();
    emit group.workerField()->returnPressed();
    EXPECT_EQ(group.workerSaved()->text(), QStringLiteral("Removed."));

    m_memory.workerURL = "http://far.example";
    UploadSettingsGroup stored(m_memory.account());
    EXPECT_FALSE(stored.workerError()->isHidden());
    EXPECT_EQ(stored.workerError()->text(),
              QStringLiteral("The worker URL must start with https:// unless it points to this computer."));
}

TEST_F(UploadSettingsGroupTest, ATypedTokenIsSavedThenClearedAndRemoveTakesItAway) {
    UploadSettingsGroup group(m_memory.account());
    EXPECT_EQ(group.tokenStatus()->text(), QStringLiteral("No token saved."));
    EXPECT_TRUE(group.removeTokenButton()->isHidden());
    group.tokenField()->setText(QStringLiteral("typed"));
    ASSERT_TRUE(group.saveTokenButton()->isEnabled());
    group.saveTokenButton()->click();
    EXPECT_FALSE(group.saveTokenButton()->isEnabled()) << "one save at a time";

    m_memory.pendingSave(std::string("The token couldn't be saved: no unlocked keyring answered."));
    EXPECT_FALSE(group.tokenError()->isHidden());
    EXPECT_EQ(group.tokenField()->text(), QStringLiteral("typed")) << "a refused token stays to fix";

    group.saveTokenButton()->click();
    m_memory.pendingSave(std::nullopt);
    EXPECT_TRUE(group.tokenError()->isHidden());
    EXPECT_EQ(group.tokenField()->text(), QString());
    EXPECT_EQ(group.tokenStatus()->text(), QStringLiteral("A token is saved."));

    group.removeTokenButton()->click();
    m_memory.pendingSave(std::nullopt);
    EXPECT_EQ(m_memory.savedTokens, (std::vector<std::string>{"typed", "typed", ""}));
    EXPECT_EQ(group.tokenStatus()->text(), QStringLiteral("No token saved."));
}

}  // namespace
}  // namespace settings
