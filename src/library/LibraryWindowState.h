#pragma once

#include <optional>
#include <string>

#include <QObject>

namespace library {

// Which page the shared Library window shows: the captures, or one section of Settings. One
// instance for the whole run, shared by every Library view and the notch's openers; the page
// outlives the window. Main thread only.
class LibraryWindowState : public QObject {
    Q_OBJECT

public:
    // The Settings sections, by their stored names.
    enum class SettingsSection { capture, saving, look, app };

    struct Page {
        // None: the captures.
        std::optional<SettingsSection> settings;

        static Page captures() { return {}; }
        static Page settingsPage(SettingsSection section) { return {section}; }
        bool showsCaptures() const { return !settings.has_value(); }
        bool operator==(const Page&) const = default;
    };

    using QObject::QObject;

    const Page& page() const { return m_page; }
    // Notifies only when the page changes.
    void setPage(Page page);

    // The Library opener: the captures, whatever was shown.
    void showCaptures() { setPage(Page::captures()); }
    // The Settings opener: the capture section, unless Settings is already shown (its section
    // stays then).
    void showSettings();

signals:
    void pageChanged();

private:
    Page m_page;
};

}  // namespace library
