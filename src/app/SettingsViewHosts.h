#pragma once

#include <QWidget>

#include "settings/view/NotchSettingsView.h"

namespace platform {
class Defaults;
}

namespace app {

class CaptureModule;
class DesktopModule;
class LibraryWindow;
class NotchModule;
class PreviewModule;
struct PlatformServices;

// Makes the settings view for its two hosts, the notch's settings sheet and the Library
// window's Settings page, with the program's services behind it. Made once every module
// exists. Main thread only.
class SettingsViewHosts {
public:
    struct Modules {
        PlatformServices& platform;
        platform::Defaults& defaults;
        NotchModule& notch;
        CaptureModule& capture;
        PreviewModule& preview;
        LibraryWindow& libraryWindow;
        DesktopModule& desktop;
    };

    // Hands the two factories to the notch and the Library window. Everything must outlive
    // this object.
    explicit SettingsViewHosts(Modules modules);
    ~SettingsViewHosts();
    SettingsViewHosts(const SettingsViewHosts&) = delete;
    SettingsViewHosts& operator=(const SettingsViewHosts&) = delete;

    // The notch layout: rail, top inset 12, starting on Capture.
    settings::NotchSettingsView* makeSheetView(QWidget* parent);
    // The embedded layout of one section.
    settings::NotchSettingsView* makeEmbeddedView(settings::SettingsSection section, QWidget* parent);

private:
    settings::NotchSettingsView::Services services();
    settings::NotchSettingsView* make(double topInset, settings::SettingsSection section, bool embedded,
                                      QWidget* parent);

    Modules m_modules;
};

}  // namespace app
