#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "preview/PreviewLinks.h"
#include "preview/view/QuickLookWindow.h"

namespace platform {
class ScreenLookup;
}

namespace preview {

class ScreenshotPreviewStack;

// Shows one file at a time in our Quick Look window and tidies up after it: the preview stack
// folds away while the window shows and comes back when it closes. Cards show their file
// through it (a card's Space key, opening a GIF card), and every path that starts a capture or
// rearranges the cards closes it first. Main thread only.
class QuickLookPreviewPresenter final : public QObject, public QuickLookLink {
    Q_OBJECT

public:
    // Everything handed in must outlive the presenter; `screens` may be null.
    QuickLookPreviewPresenter(ScreenshotPreviewStack& stack, QuickLookPlayback playback,
                              const platform::ScreenLookup* screens, QObject* parent = nullptr);
    ~QuickLookPreviewPresenter() override;

    // Shows `file` in the window, made on first use, replacing a file already shown, and
    // collapses the stack. The caller sets or clears the close handler just before.
    void showFile(const std::filesystem::path& file);
    // Runs once when the user closes the window while this program is active; close() drops
    // it unrun.
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    bool hasCloseHandler() const { return static_cast<bool>(m_closeHandler); }
    // The file shown; none when nothing is.
    const std::optional<std::filesystem::path>& previewURL() const { return m_previewURL; }
    // True while the window exists and is on screen; never makes it.
    bool isPanelVisible() const;
    // The window once made.
    QuickLookWindow* panel() const { return m_panel.get(); }

    // QuickLookLink
    bool isVisible() const override { return isPanelVisible(); }
    // Takes the window away if it shows and forgets the file and the handler (unrun); the
    // stack expands only when the window was showing.
    void close() override;
    // Clears the close handler, then showFile().
    void show(const std::filesystem::path& file) override;

private:
    void windowWillClose();
    QRect availableArea() const;

    ScreenshotPreviewStack& m_stack;
    QuickLookPlayback m_playback;
    const platform::ScreenLookup* m_screens;
    std::unique_ptr<QuickLookWindow> m_panel;  // a top-level window: owned here, not by Qt
    std::optional<std::filesystem::path> m_previewURL;
    std::function<void()> m_closeHandler;
};

}  // namespace preview
