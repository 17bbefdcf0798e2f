#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <QImage>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "settings/StoredChoices.h"
#include "settings/view/SettingsSection.h"
#include "settings/view/UploadSettingsGroup.h"
#include "ui/Motion.h"

class QComboBox;
class QLabel;
class QStackedWidget;

namespace platform {
class Defaults;
}

namespace settings {

class NotchChoice;
class SettingsChoiceTile;
class SettingsPillButton;
class SettingsRailRow;
class SettingsSwitchRow;

// The state of the program's start-at-login entry.
enum class LoginItemStatus { enabled, notRegistered, requiresApproval, notFound };

// The one settings screen: pages Capture, Saving, Look and App, bound to the settings store (a
// change made elsewhere shows at once). In the notch it has a rail of sections and starts where
// the host says; in the Library window it is embedded, shows one section and has no rail.
// Pages are built when first shown and kept while the view lives. Main thread only.
class NotchSettingsView final : public QWidget {
    Q_OBJECT

public:
    // What the settings call beyond the store; an unset function leaves its row or action out
    // (said at each member).
    struct Services {
        platform::Defaults& defaults;
        // Stores and applies the appearance / the icon style.
        std::function<void(AppAppearance)> setAppAppearance;
        std::function<void(AppIconStyle)> setAppIconStyle;
        // A style's icon picture (classic: the program's own icon).
        std::function<QImage(AppIconStyle)> iconImage;
        // Whether an upload address and token are set (read whenever the pickers are filled).
        std::function<bool()> isCloudConfigured;
        // The upload address and token; unset: no "Upload" group on the Saving page.
        std::optional<UploadAccount> upload;
        // The capture shortcut's rows; unset: the Capture page starts with the pickers.
        std::function<QWidget*()> makeCaptureShortcutSection;
        // The folder the "Save to" row shows when "exportDirectoryPath" is empty.
        std::function<std::filesystem::path()> defaultExportDirectory;
        // The folder dialog, run modally, starting in the given folder; nothing when cancelled.
        std::function<std::optional<std::filesystem::path>(const std::filesystem::path& start)> chooseFolder;
        // Runs an action with the notch's expanded surface closed around it and opened again
        // afterwards (at once when nothing is expanded); unset: runs it at once.
        std::function<void(std::function<void()>)> runWithNotchClosed;
        // The start-at-login entry: its status, and a change that gives the failure's text.
        std::function<LoginItemStatus()> loginItemStatus;
        std::function<std::optional<std::string>(bool on)> setLoginItem;
        // Whether any display has a notch (the "Peek from the notch" row shows only then).
        std::function<bool()> hasNotchedDisplay;
        // The update check (closing the notch, bringing the program forward, checking) and
        // whether it can run now; unset: no "Check for Updates".
        std::function<void()> checkForUpdates;
        std::function<bool()> canCheckForUpdates;
        // Puts the remembered looks back to the built-in ones; unset: no "Default looks" row.
        std::function<void()> resetDefaultLooks;
        // Opens an outside address; unset: the desktop's handler.
        std::function<void(const QUrl&)> openUrl;
        // The product's web site (its support page is "<site>/support").
        QUrl website;
        // The version and build; nothing reads as "0".
        std::optional<std::string> shortVersion;
        std::optional<std::string> buildVersion;
        bool reduceMotion = false;
    };

    NotchSettingsView(Services services, double topInset, SettingsSection section, bool isEmbedded,
                      QWidget* parent = nullptr);
    ~NotchSettingsView() override;

    SettingsSection section() const { return m_section; }
    // Makes `section` the current page (the rail's rows call it); nothing when it already is.
    void selectSection(SettingsSection section);
    const std::set<SettingsSection>& builtSections() const { return m_builtSections; }
    bool isEmbedded() const { return m_embedded; }

    // "Kestrel Capture 2.3" and "Version 2.3 (41)".
    QString productLine() const;
    QString versionLine() const;

    // Call when the updater's availability changes.
    void refreshUpdateAvailability();
    // Reads the login item's status again.
    void refreshLaunchAtLogin();
    bool launchAtLogin() const { return m_launchAtLogin; }
    std::optional<QString> launchError() const { return m_launchError; }
    bool looksWereReset() const { return m_looksWereReset; }

    // For tests and hosts: the parts.
    QWidget* page(SettingsSection section) const;
    QWidget* rail() const { return m_rail; }
    SettingsRailRow* railRow(SettingsSection section) const;
    // The rail's highlight now (it glides to the selected row).
    QRectF railHighlight() const;
    QComboBox* afterScreenshotPicker() const { return m_afterScreenshot; }
    QComboBox* afterRecordingPicker() const { return m_afterRecording; }
    SettingsSwitchRow* switchRow(std::string_view key) const;
    QLabel* exportFolderLabel() const { return m_exportFolder; }
    QWidget* chooseFolderButton() const { return m_chooseFolder; }
    NotchChoice* formatChoice() const { return m_format; }
    SettingsChoiceTile* appearanceTile(AppAppearance appearance) const;
    SettingsChoiceTile* iconTile(AppIconStyle style) const;
    NotchChoice* placementChoice() const { return m_placement; }
    QLabel* launchErrorLabel() const { return m_launchErrorLabel; }
    SettingsPillButton* resetLooksButton() const { return m_resetLooks; }
    QWidget* updateButton() const { return m_updateButton; }
    QLabel* productLabel() const { return m_productLabel; }
    UploadSettingsGroup* uploadGroup() const { return m_uploadGroup; }

    // The export folder as the row shows it: "~/…" inside the home folder, else the full path.
    static QString displayPath(const std::filesystem::path& folder, const std::filesystem::path& home);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildRail();
    QWidget* buildPage(SettingsSection section);
    void buildCapturePage(QWidget* form);
    void buildSavingPage(QWidget* form);
    void buildLookPage(QWidget* form);
    void buildAppPage(QWidget* form);
    void showCurrentPage();
    void moveRailHighlight(bool animated);
    void chooseExportFolder();
    void setLaunchAtLogin(bool on);
    void resetLooks();
    // Reads every stored value again into the controls that show it.
    void syncFromDefaults();
    void fillAfterCapturePickers();
    void applyColors();

    Services m_services;
    double m_topInset;
    SettingsSection m_section;
    bool m_embedded;
    std::set<SettingsSection> m_builtSections;
    std::map<SettingsSection, QWidget*> m_pages;
    bool m_launchAtLogin = false;
    std::optional<QString> m_launchError;
    bool m_looksWereReset = false;
    QTimer m_looksResetTimer;

    QStackedWidget* m_pageArea = nullptr;
    QWidget* m_rail = nullptr;
    QWidget* m_railHighlightLayer = nullptr;
    std::map<SettingsSection, SettingsRailRow*> m_railRows;
    ui::SpringValue m_highlightY;
    QTimer m_highlightTick;
    QWidget* m_updateButton = nullptr;
    QLabel* m_productLabel = nullptr;
    std::vector<QLabel*> m_secondaryLabels;
    std::vector<QLabel*> m_primaryLabels;

    QComboBox* m_afterScreenshot = nullptr;
    QComboBox* m_afterRecording = nullptr;
    std::map<std::string, SettingsSwitchRow*, std::less<>> m_switches;
    QLabel* m_exportFolder = nullptr;
    QWidget* m_chooseFolder = nullptr;
    NotchChoice* m_format = nullptr;
    std::map<AppAppearance, SettingsChoiceTile*> m_appearanceTiles;
    std::map<AppIconStyle, SettingsChoiceTile*> m_iconTiles;
    NotchChoice* m_placement = nullptr;
    SettingsSwitchRow* m_loginRow = nullptr;
    QLabel* m_launchErrorLabel = nullptr;
    SettingsSwitchRow* m_peekRow = nullptr;
    SettingsPillButton* m_resetLooks = nullptr;
    UploadSettingsGroup* m_uploadGroup = nullptr;
};

}  // namespace settings
