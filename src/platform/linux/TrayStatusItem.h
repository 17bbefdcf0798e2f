#pragma once

#include <memory>

#include <QSystemTrayIcon>

#include "platform/StatusItem.h"

class QTimer;

namespace platform {
class DesktopSettings;
}

namespace platform {

// The status item as a QSystemTrayIcon: a StatusNotifierItem where the desktop has a watcher,
// else an XEmbed tray icon. Template pictures are tinted for the desktop's panel, not for the
// program's own appearance: light on a dark desktop colour scheme, else the text colour of the
// palette the desktop gave the program at start. When no tray host is there at install, it looks
// again every few seconds and shows up once one is.
class TrayStatusItem final : public StatusItem {
    Q_OBJECT

public:
    // `desktop` may be null; it must outlive the item.
    explicit TrayStatusItem(const DesktopSettings* desktop, QObject* parent = nullptr);
    ~TrayStatusItem() override;

    void install() override;
    [[nodiscard]] bool isVisible() const override;
    void setImage(const QImage& image, ImageKind kind) override;
    void setToolTip(const QString& toolTip) override;
    void setHighlighted(bool highlighted) override;
    [[nodiscard]] std::optional<QRect> geometry() const override;

    // The picture as the tray shows it: tinted when a template, on a pressed backing when
    // highlighted.
    static QImage composeIcon(const QImage& image, ImageKind kind, const QColor& tint,
                              bool highlighted);

private:
    void showWhenTrayAvailable();
    void refreshIcon();
    void handleActivation(QSystemTrayIcon::ActivationReason reason);
    QColor templateTint() const;

    const DesktopSettings* m_desktop;
    // The palette's text colour before the program applied its own appearance.
    QColor m_desktopTextColor;
    QSystemTrayIcon m_tray;
    QTimer* m_retry = nullptr;  // child of this; runs only while waiting for a tray host
    bool m_installed = false;
    QImage m_image;
    ImageKind m_kind = ImageKind::templated;
    bool m_highlighted = false;
};

}  // namespace platform
