#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QMargins>
#include <QObject>

class QWidget;

namespace platform {
class Defaults;
}

namespace ui {

// Owns the windows that surfaces can live in instead of the notch: today the Library window,
// whose view switches between the captures page and the settings pages. A window is made on
// its first showing and kept for the life of the presenter; closing it only hides it. Its
// frame is remembered across launches in the settings. Main thread only.
class SurfaceWindowPresenter : public QObject {
    Q_OBJECT

public:
    enum class Surface { library };

    // Builds the root view of a surface's window (the Library view with a top inset of 40
    // and its window layout). The window takes ownership of the widget.
    using ContentFactory = std::function<QWidget*(Surface surface)>;

    // The dynamic property that views read to learn they are inside a surface window.
    static constexpr const char* kIsInSurfaceWindowProperty = "isInSurfaceWindow";

    SurfaceWindowPresenter(platform::Defaults& defaults, ContentFactory makeContent,
                           QObject* parent = nullptr);
    ~SurfaceWindowPresenter() override;

    // Brings the surface's window (made now if needed) to the front with the keyboard.
    void show(Surface surface);

    // True only for the very window made for the Library; false for null and before the
    // Library window exists.
    bool isSurfaceWindow(const QWidget* window) const;

    // The surface's window once made; null before.
    QWidget* window(Surface surface) const;

    // Whether `view` is hosted inside a surface window (any window this presenter made).
    static bool isInSurfaceWindow(const QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<QWidget> makeWindow(Surface surface);
    void saveFrame(const QWidget& window) const;
    void restoreFrame(QWidget& window) const;

    platform::Defaults& m_defaults;
    ContentFactory m_makeContent;
    // Top-level windows have no Qt parent; the presenter owns them.
    std::map<Surface, std::unique_ptr<QWidget>> m_windows;
    // The window manager's frame around the window when it was last hidden; null before.
    QMargins m_frameMargins;
};

}  // namespace ui
