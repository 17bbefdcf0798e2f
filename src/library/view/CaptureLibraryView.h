#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "library/CaptureLibraryActions.h"
#include "library/LibraryWindowState.h"
#include "library/view/LibraryLayout.h"

class QAbstractButton;
class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace ui {
class AppearTransition;
class EditorSpinner;
class LookChips;
class MotionAnimation;
struct MoviePlayback;
}

namespace library {

class CaptureLibraryActions;
class CaptureLibraryGrid;
class LibraryKeycap;
class CaptureLibraryModel;
class CaptureLibraryThumbnails;
class LibraryEmptyState;
class LibraryNoticePill;
class LibrarySelectionBar;
class LibrarySelectButton;
class LibrarySelectionCapsule;
class LibrarySidebar;
class NewCaptureButton;

// The Library: the sidebar of filters, and the captures page (toolbar, grid or empty state) or
// the Settings page. Built for the Library window (top inset 40) and for the notch's Library
// sheet (16). Owns what its parts share: selection mode, the search field's focus and the drop
// highlight; everything else lives in the model. Takes the Library's keys while its window is
// active and no text field has the focus.
class CaptureLibraryView : public QWidget {
    Q_OBJECT

public:
    struct Options {
        // The capture shortcut as shown ("Alt+1"); read each time an empty state is drawn.
        std::function<std::string()> shortcutText;
        // Starts a capture (the window's new-capture button); unset: no button.
        std::function<void()> newCapture;
        // True while a recording or a scrolling capture runs: the button is disabled and dimmed
        // then. Read at start and at each refreshCaptureBusy().
        std::function<bool()> isCaptureBusy;
        // The sheet's Settings row: the notch's own Settings surface; unset: nothing.
        std::function<void()> showSettingsSurface;
        // Builds the embedded settings view of a section; unset: the page stays empty.
        std::function<QWidget*(LibraryWindowState::SettingsSection)> settingsView;
        // What plays recordings and videos under the pointer (must outlive the view); unset:
        // no hover video.
        const ui::MoviePlayback* hoverPlayback = nullptr;
    };

    CaptureLibraryView(CaptureLibraryModel& model, CaptureLibraryActions& actions,
                       CaptureLibraryThumbnails& thumbnails, LibraryWindowState& windowState, LibraryLayout layout,
                       double topInset, Options options, QWidget* parent = nullptr);
    ~CaptureLibraryView() override;

    bool isSelecting() const { return m_selecting; }
    void setSelecting(bool selecting);
    // Reads whether a capture is under way again (call when a recording or a scrolling
    // capture starts or ends).
    void refreshCaptureBusy();
    NewCaptureButton* newCaptureButton() const { return m_newCaptureButton; }
    // The Library's key commands; false when the key isn't the Library's.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    bool isDropTargeted() const { return m_dropTargeted; }
    QWidget* dropOverlay() const { return m_dropOverlay; }
    ui::LookChips* settingsSections() const { return m_settingsSections; }

    // For tests and the window: the parts.
    CaptureLibraryGrid& grid() const { return *m_grid; }
    LibrarySidebar& sidebar() const { return *m_sidebar; }
    QLineEdit& searchField() const { return *m_search; }
    QWidget& emptyState() const;
    std::string toolbarTitle() const;
    std::string noticeText() const;
    std::string selectionBarText() const;
    bool showsSelectionCapsule() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildToolbar(QWidget* content);
    // The search field's colours, from the appearance the view is drawn in.
    void styleSearchField();
    void styleSearchSymbols();
    void updateToolbar();
    // New Capture keeps its plus alone when the toolbar can't show its title beside the rest.
    void fitToolbar();
    void updatePage();
    void updateSearchKeycap();
    // The capture shortcut as shown, read each time it is drawn.
    std::string shortcutText() const;
    void updateGridArea();
    void placeOverlays();
    // Opens the menu of the selected card (the menu key, Shift+F10); false with none selected.
    bool openCardMenu();
    // Whether Return, Space, the arrows and Delete are the grid's: no control outside the
    // grid holds the keyboard.
    bool keysGoToGrid() const;
    // A bar about to go away with the keyboard on it gives the keyboard to the grid, where Qt
    // would pass it on to the next control (the first filter).
    void keepKeysInTheLibrary(const QWidget* leaving);
    void selectCard(const std::string& id, Qt::KeyboardModifiers modifiers);
    void actOnCard(const std::string& id, CaptureLibraryAction action);
    void setDropTargeted(bool targeted);

    CaptureLibraryModel& m_model;
    CaptureLibraryActions& m_actions;
    LibraryWindowState& m_windowState;
    LibraryLayout m_layout;
    double m_topInset;
    Options m_options;
    bool m_selecting = false;
    bool m_dropTargeted = false;
    bool m_keysInstalled = false;
    // The key press last seen, to act on its first delivery only (compared, never read).
    const QKeyEvent* m_lastKey = nullptr;
    quint64 m_lastKeyTime = 0;

    LibrarySidebar* m_sidebar = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_capturesPage = nullptr;
    QWidget* m_settingsPage = nullptr;
    QWidget* m_settingsContent = nullptr;
    // The settings page's sections, in the page's header.
    ui::LookChips* m_settingsSections = nullptr;
    QStackedWidget* m_gridArea = nullptr;
    CaptureLibraryGrid* m_grid = nullptr;
    LibraryEmptyState* m_empty = nullptr;
    QWidget* m_toolbar = nullptr;
    QLabel* m_title = nullptr;
    LibraryNoticePill* m_notice = nullptr;
    LibrarySelectionCapsule* m_capsule = nullptr;
    ui::EditorSpinner* m_busy = nullptr;
    LibrarySelectButton* m_selectButton = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_searchSymbol = nullptr;
    QAction* m_searchClear = nullptr;
    QAbstractButton* m_searchClearButton = nullptr;
    ui::AppearTransition* m_searchClearShown = nullptr;
    LibraryKeycap* m_searchKeycap = nullptr;
    ui::AppearTransition* m_searchKeycapShown = nullptr;
    bool m_searchKeycapFits = false;
    // The field's focus look, 0…1, which the glass follows.
    ui::MotionAnimation* m_searchFocus = nullptr;
    LibrarySelectionBar* m_selectionBar = nullptr;
    QWidget* m_dropOverlay = nullptr;
    ui::AppearTransition* m_dropFade = nullptr;
    ui::AppearTransition* m_capsuleShown = nullptr;
    NewCaptureButton* m_newCaptureButton = nullptr;
};

}  // namespace library
