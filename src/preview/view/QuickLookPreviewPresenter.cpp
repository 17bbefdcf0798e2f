#include "preview/view/QuickLookPreviewPresenter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "platform/ScreenLookup.h"
#include "preview/ScreenshotPreviewStack.h"

namespace preview {

QuickLookPreviewPresenter::QuickLookPreviewPresenter(ScreenshotPreviewStack& stack,
                                                     QuickLookPlayback playback,
                                                     const platform::ScreenLookup* screens,
                                                     QObject* parent)
    : QObject(parent), m_stack(stack), m_playback(playback), m_screens(screens) {}

QuickLookPreviewPresenter::~QuickLookPreviewPresenter() = default;

bool QuickLookPreviewPresenter::isPanelVisible() const { return m_panel && m_panel->isVisible(); }

QRect QuickLookPreviewPresenter::availableArea() const {
    if (m_screens) {
        if (auto screen = m_screens->targetScreen(true))
            return screen->visibleFrame.toAlignedRect();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 1280, 800);
}

void QuickLookPreviewPresenter::show(const std::filesystem::path& file) {
    m_closeHandler = nullptr;
    showFile(file);
}

void QuickLookPreviewPresenter::showFile(const std::filesystem::path& file) {
    m_previewURL = file;
    if (!m_panel) {
        m_panel = std::make_unique<QuickLookWindow>(m_playback);
        connect(m_panel.get(), &QuickLookWindow::closing, this,
                &QuickLookPreviewPresenter::windowWillClose);
    }
    m_panel->setFile(file, availableArea());
    m_stack.collapse();
    if (!m_panel->isVisible()) m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    // A window manager may put the window that had the keyboard back on top; ask once more.
    QTimer::singleShot(0, m_panel.get(), [panel = m_panel.get()] {
        if (!panel->isVisible()) return;
        panel->raise();
        panel->activateWindow();
    });
}

void QuickLookPreviewPresenter::close() {
    m_closeHandler = nullptr;
    if (isPanelVisible()) {
        m_panel->orderOut();
        m_previewURL.reset();
        m_stack.expand();
        return;
    }
    m_previewURL.reset();
}

void QuickLookPreviewPresenter::windowWillClose() {
    m_previewURL.reset();
    m_stack.expand();
    std::function<void()> handler = std::exchange(m_closeHandler, nullptr);
    // A handler brings something of ours back; it has no business doing so while the user
    // works in another program.
    if (handler && QGuiApplication::applicationState() == Qt::ApplicationActive) handler();
}

}  // namespace preview
