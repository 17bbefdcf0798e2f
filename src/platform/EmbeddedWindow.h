#pragma once

class QWindow;

namespace platform {

// Whether a top-level window of ours sits inside another client's window instead of being a
// window of its own on the desktop: a tray icon docked in the panel's tray through XEmbed. On
// X11 that is a window whose parent is not the root window and that no window manager
// manages (it has no WM_STATE; a managed window's parent is the manager's frame). Such a
// window is part of the other client's picture. False for a window not created yet and off
// X11. Main thread only.
[[nodiscard]] bool isEmbeddedInAnotherClient(const QWindow& window);

}  // namespace platform
