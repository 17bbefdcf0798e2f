#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include <QImage>
#include <QWidget>

#include "notch/NotchNotice.h"
#include "ui/widgets/InspectorContext.h"

namespace ui {
class EditorTabbedInspector;
}

namespace platform {
class Defaults;
}

namespace annotation {

class AnnotationBackgroundPresetStore;
class AnnotationWallpaperStore;

class AnnotationEditorModel;

// The tabs of the screenshot inspector, in rail order. Stored by case name.
enum class ScreenshotInspectorTab { look, tilt, annotate, redact };
inline constexpr std::array kScreenshotInspectorTabs{ScreenshotInspectorTab::look, ScreenshotInspectorTab::tilt,
                                                     ScreenshotInspectorTab::annotate,
                                                     ScreenshotInspectorTab::redact};
std::string_view rawValue(ScreenshotInspectorTab tab);
std::string_view title(ScreenshotInspectorTab tab);
std::string_view symbol(ScreenshotInspectorTab tab);
// The tab of a raw value, matched exactly ("Look" and "" give none).
std::optional<ScreenshotInspectorTab> screenshotInspectorTab(std::string_view raw);

// The Look panel's text fields that can hold the keyboard focus.
enum class AnnotationEditorFocusedField { watermarkText, browserAddress };

// The Look and Tilt tabs' panels.

// The inspector column of the still editor: the rail with Look, Tilt, Annotate and Redact
// beside the panel of the selected tab (only that panel exists). The tab belongs to the window:
// the inspector reads it and asks for changes through `onTabChange`. Choosing a tab on the rail
// tells the owner through `onEditorAction` first; picking a drawing tool, selecting a mark or
// starting to edit a text switches to Annotate by itself. It keeps a thumbnail of the
// screenshot for the look previews inside it, made again whenever the base picture changes.
class ScreenshotInspector : public QWidget {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> onEditorAction;
        std::function<void()> onPickImage;
        std::function<void(notch::NotchNotice)> showNotice;
        // What the Look tab keeps its favourites and saved looks in; without them it shows
        // only its description.
        platform::Defaults* defaults = nullptr;
        AnnotationBackgroundPresetStore* lookPresets = nullptr;
        AnnotationWallpaperStore* wallpapers = nullptr;
    };
    ScreenshotInspector(AnnotationEditorModel& model, ScreenshotInspectorTab tab, Hooks hooks,
                        QWidget* parent = nullptr);
    ~ScreenshotInspector() override;

    ScreenshotInspectorTab tab() const { return m_tab; }
    // The window's tab changed: the rail and the panel follow.
    void setTab(ScreenshotInspectorTab tab);
    // Called with the tab the user or an automatic switch asks for.
    std::function<void(ScreenshotInspectorTab)> onTabChange;
    // The rail's handler: tells the owner first, every time, then asks for the tab.
    void chooseTab(ScreenshotInspectorTab tab);
    // The automatic switch: asks for the tab only when it isn't shown.
    void showTab(ScreenshotInspectorTab tab);

    const QImage& thumbnailPicture() const { return m_thumbnail; }
    ui::EditorTabbedInspector* container() const { return m_container; }
    QWidget* panel() const;

signals:
    void thumbnailPictureChanged();

private:
    QWidget* makePanel(ScreenshotInspectorTab tab, const ui::InspectorContext& context);
    void watchSelection();
    void queueThumbnail();
    void remakeThumbnail();
    template <typename Panel>
    void lendThumbnail(Panel* panel);

    AnnotationEditorModel& m_model;
    Hooks m_hooks;
    ScreenshotInspectorTab m_tab;
    ui::EditorTabbedInspector* m_container = nullptr;
    // The thumbnail of the picture as it will be saved, lent to every look preview beneath.
    QImage m_thumbnail;
    bool m_thumbnailQueued = false;
    bool m_hadSelectionOrTextEditing = false;
};

// The screenshot thumbnail of the inspector that holds `widget`; a null image outside one.
QImage lookThumbnailPicture(const QWidget* widget);

}  // namespace annotation
