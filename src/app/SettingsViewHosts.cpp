#include "app/SettingsViewHosts.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include "app/AppIconStyle.h"
#include "app/CaptureHotkeySettingsSection.h"
#include "app/CaptureModule.h"
#include "app/DesktopModule.h"
#include "app/LibraryWindow.h"
#include "app/LoginItem.h"
#include "app/NotchModule.h"
#include "app/PlatformServices.h"
#include "app/PreviewModule.h"
#include "cloud/CloudCredentialStore.h"
#include "foundation/FileOps.h"
#include "library/ScreenshotExport.h"
#include "platform/DesktopSettings.h"
#include "platform/ScreenProvider.h"

#ifndef KC_WEBSITE_URL
#define KC_WEBSITE_URL ""
#endif
#ifndef KC_VERSION
#define KC_VERSION ""
#endif
#ifndef KC_BUILD_NUMBER
#define KC_BUILD_NUMBER ""
#endif

namespace app {

namespace fs = std::filesystem;

namespace {

settings::SettingsSection settingsSection(library::LibraryWindowState::SettingsSection section) {
    using Page = library::LibraryWindowState::SettingsSection;
    switch (section) {
        case Page::capture:
            return settings::SettingsSection::capture;
        case Page::saving:
            return settings::SettingsSection::saving;
        case Page::look:
            return settings::SettingsSection::look;
        case Page::app:
            return settings::SettingsSection::app;
    }
    return settings::SettingsSection::capture;
}

QImage iconImage(settings::AppIconStyle style) {
    if (style != settings::AppIconStyle::classic) {
        const QImage artwork = drawnAppIconImage(appIconImageName(style));
        if (!artwork.isNull()) return artwork;
    }
    return bundleIcon().pixmap(128, 128).toImage();
}

// The folder dialog of "Save to": folders only, new ones allowed, one at a time.
std::optional<fs::path> chooseFolder(const fs::path& start) {
    // A folder not made yet (the default one, before the first save) opens at the nearest
    // folder above it.
    const fs::path opening = foundation::nearestExistingFolder(start, QDir::homePath().toStdString());
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Save Captures To"),
                       QString::fromStdString(opening.string()));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return fs::path(dialog.selectedFiles().front().toStdString());
}

// The Saving page's "Upload" group over the program's upload settings.
settings::UploadAccount uploadAccount(cloud::CloudCredentialStore& store) {
    return {
        .workerURL = [&store] { return store.workerURL(); },
        .hasToken = [&store] { return !store.uploadToken().empty(); },
        .saveWorkerURL = [&store](const std::string& url) { return store.saveWorkerURL(url); },
        .checkWorkerURL = &cloud::CloudCredentialStore::workerURLProblem,
        .saveToken = [&store](const std::string& token, std::function<void(std::optional<std::string>)> done) {
            store.saveUploadToken(token, std::move(done));
        },
        .observe =
            [&store](QObject* receiver, std::function<void()> changed) {
                for (auto signal : {&cloud::CloudCredentialStore::workerURLChanged,
                                    &cloud::CloudCredentialStore::uploadTokenChanged}) {
                    QObject::connect(&store, signal, receiver, changed);
                }
            },
    };
}

std::optional<std::string> buildText(const char* text) {
    if (*text == 0) return std::nullopt;
    return std::string(text);
}

}  // namespace

SettingsViewHosts::SettingsViewHosts(Modules modules) : m_modules(modules) {
    m_modules.libraryWindow.setSettingsView([this](library::LibraryWindowState::SettingsSection section) -> QWidget* {
        return makeEmbeddedView(settingsSection(section), nullptr);
    });
    m_modules.notch.setSheetHooks({.makeSettingsView = [this](QWidget* parent) -> QWidget* {
        return makeSheetView(parent);
    }});
}

SettingsViewHosts::~SettingsViewHosts() {
    m_modules.libraryWindow.setSettingsView({});
    m_modules.notch.setSheetHooks({.makeSettingsView = [](QWidget*) -> QWidget* { return nullptr; }});
}

settings::NotchSettingsView* SettingsViewHosts::makeSheetView(QWidget* parent) {
    return make(12, settings::SettingsSection::capture, false, parent);
}

settings::NotchSettingsView* SettingsViewHosts::makeEmbeddedView(settings::SettingsSection section, QWidget* parent) {
    return make(0, section, true, parent);
}

settings::NotchSettingsView* SettingsViewHosts::make(double topInset, settings::SettingsSection section,
                                                     bool embedded, QWidget* parent) {
    auto* view = new settings::NotchSettingsView(services(), topInset, section, embedded, parent);
    UpdaterManager& updater = m_modules.desktop.presence().updater();
    QObject::connect(&updater, &UpdaterManager::canCheckForUpdatesChanged, view,
                     &settings::NotchSettingsView::refreshUpdateAvailability);
    return view;
}

settings::NotchSettingsView::Services SettingsViewHosts::services() {
    DesktopPresence& presence = m_modules.desktop.presence();
    const QString website = QStringLiteral(KC_WEBSITE_URL);
    return {
        .defaults = m_modules.defaults,
        .setAppAppearance = [&presence](settings::AppAppearance appearance) {
            presence.appearance().setCurrent(appearance);
        },
        .setAppIconStyle = [&presence](settings::AppIconStyle style) { presence.iconStyle().setCurrent(style); },
        .iconImage = &iconImage,
        .isCloudConfigured = [&preview = m_modules.preview] { return preview.uploader().isConfigured(); },
        .upload = uploadAccount(m_modules.preview.cloudCredentials()),
        .makeCaptureShortcutSection = [&capture = m_modules.capture]() -> QWidget* {
            return new CaptureHotkeySettingsSection(capture.hotkeys());
        },
        .defaultExportDirectory = [] { return library::ScreenshotExport::defaultExportDirectoryURL(); },
        .chooseFolder = &chooseFolder,
        .runWithNotchClosed = [&window = m_modules.libraryWindow](std::function<void()> action) {
            window.runWithNotchRestored(std::move(action));
        },
        .loginItemStatus = [] { return LoginItem::standard().status(); },
        .setLoginItem = [](bool on) { return LoginItem::standard().setEnabled(on); },
        .hasNotchedDisplay =
            [&platform = m_modules.platform] {
                const auto screens = platform.screenProvider->screens();
                return std::any_of(screens.begin(), screens.end(),
                                   [](const auto& screen) { return screen.safeAreaTopInset > 0; });
            },
        .checkForUpdates =
            [&notch = m_modules.notch, &updater = presence.updater()] {
                notch.presenter().collapse();
                updater.checkForUpdates();
            },
        .canCheckForUpdates = [&updater = presence.updater()] { return updater.canCheckForUpdates(); },
        .resetDefaultLooks = [&preview = m_modules.preview] { preview.resetDefaultLooks(); },
        .openUrl = {},
        .website = website.isEmpty() ? QUrl() : QUrl(website),
        .shortVersion = buildText(KC_VERSION),
        .buildVersion = buildText(KC_BUILD_NUMBER),
        .reduceMotion = m_modules.platform.desktopSettings && m_modules.platform.desktopSettings->reduceMotion(),
    };
}

}  // namespace app
