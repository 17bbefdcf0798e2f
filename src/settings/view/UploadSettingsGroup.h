#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

class QLabel;
class QLineEdit;

namespace settings {

class SettingsPillButton;

// What the "Upload" group reads and saves: the worker address (the setting "cloudWorkerURL")
// and the upload token, which lives only in the system keyring. The group never reads the token
// back: it shows whether one is saved.
struct UploadAccount {
    std::function<std::string()> workerURL;
    std::function<bool()> hasToken;
    // Checks and saves the address; the sentence why it was refused, or nothing.
    std::function<std::optional<std::string>(const std::string& url)> saveWorkerURL;
    // Why an address would be refused, or nothing: an address stored by other means (the
    // settings file edited by hand) is told apart when it can't be used.
    std::function<std::optional<std::string>(const std::string& url)> checkWorkerURL;
    // Saves the token to the keyring (empty: removes it); `done` runs later on the main thread
    // with the sentence why it was refused, or nothing.
    std::function<void(const std::string& token, std::function<void(std::optional<std::string>)> done)> saveToken;
    // Calls `changed` on the main thread whenever the address or the token changes, for as
    // long as `receiver` lives.
    std::function<void(QObject* receiver, std::function<void()> changed)> observe;
};

// The Saving page's "Upload" group: the worker address with "Save", and a write-only token
// field with "Save" and "Remove"; a refusal shows under its field, and a saved address says so
// there until the field is edited again. Main thread only.
class UploadSettingsGroup final : public QWidget {
    Q_OBJECT

public:
    explicit UploadSettingsGroup(UploadAccount account, QWidget* parent = nullptr);

    QLineEdit* workerField() const { return m_worker; }
    QLineEdit* tokenField() const { return m_token; }
    QLabel* tokenStatus() const { return m_tokenStatus; }
    QLabel* workerError() const { return m_workerError; }
    // "Saved." (or "Removed.") once the address was saved.
    QLabel* workerSaved() const { return m_workerSaved; }
    QLabel* tokenError() const { return m_tokenError; }
    SettingsPillButton* saveTokenButton() const { return m_saveToken; }
    SettingsPillButton* removeTokenButton() const { return m_removeToken; }

    // Reads the address and whether a token is saved again.
    void refresh();
    // Takes the colours of the appearance shown now; the settings view calls it with its own.
    void applyColors();

protected:
    void changeEvent(QEvent* event) override;

private:
    void saveWorker();
    void saveToken(const std::string& token);
    void showError(QLabel* label, const std::optional<std::string>& error);

    UploadAccount m_account;
    QLabel* m_title = nullptr;
    QLineEdit* m_worker = nullptr;
    QLineEdit* m_token = nullptr;
    QLabel* m_tokenStatus = nullptr;
    QLabel* m_workerError = nullptr;
    QLabel* m_workerSaved = nullptr;
    QLabel* m_tokenError = nullptr;
    SettingsPillButton* m_saveWorker = nullptr;
    SettingsPillButton* m_saveToken = nullptr;
    SettingsPillButton* m_removeToken = nullptr;
    std::vector<QLabel*> m_primary;
    std::vector<QLabel*> m_secondary;
    bool m_saving = false;
};

}  // namespace settings
