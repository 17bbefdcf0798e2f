#include "ui/widgets/SurfaceWindowPresenter.h"

#include <vector>

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/DesignTokens.h"
#include "ui/WindowScreenFit.h"
#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/OpeningWindowPlacement.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/WindowShortcuts.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace ui {

namespace {

constexpr QSize kLibraryContentSize{1000, 660};
constexpr QSize kLibraryMinimumSize{760, 520};

// A window that opens again lies whole on one screen, whatever the screens were when its frame
// was kept: no larger than that screen's work area (its least size too) and inside it.
// `knownFrame`: the window manager's frame as it was last seen, null while never seen.
void fitToScreens(QWidget& window, QMargins knownFrame) {
    std::vector<QRect> workAreas;
    for (const QScreen* screen : QGuiApplication::screens()) workAreas.push_back(screen->availableGeometry());
    if (workAreas.empty()) return;
    const QMargins frame = knownFrame.isNull() ? kUnknownWindowFrame : knownFrame;
    const QRect workArea = workAreaFor(window.geometry().marginsAdded(frame), workAreas);
    const QSize room = workArea.marginsRemoved(frame).size();
    window.setMinimumSize(kLibraryMinimumSize.boundedTo(room));
    const QRect fitted = fittedWindowGeometry(window.geometry(), frame, workAreas);
    if (fitted != window.geometry()) window.setGeometry(fitted);
}

void applyBackground(QWidget& window) {
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, tokens::windowBackground.resolve(&window));
    window.setPalette(palette);
}

}  // namespace

SurfaceWindowPresenter::SurfaceWindowPresenter(platform::Defaults& defaults,
                                               ContentFactory makeContent, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_makeContent(std::move(makeContent)) {}

SurfaceWindowPresenter::~SurfaceWindowPresenter() {
    // A window still open at exit keeps its latest frame.
    for (auto& [surface, window] : m_windows) {
        window->removeEventFilter(this);
        if (window->isVisible()) saveFrame(*window);
    }
}

void SurfaceWindowPresenter::show(Surface surface) {
    auto found = m_windows.find(surface);
    if (found == m_windows.end()) {
        found = m_windows.emplace(surface, makeWindow(surface)).first;
    }
    QWidget& window = *found->second;
    // Brought back from the taskbar's minimised windows too, not only from behind others.
    if (!window.isVisible() || window.isMinimized()) fitToScreens(window, m_frameMargins);
    if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

bool SurfaceWindowPresenter::isSurfaceWindow(const QWidget* window) const {
    return window != nullptr && window == this->window(Surface::library);
}

QWidget* SurfaceWindowPresenter::window(Surface surface) const {
    const auto found = m_windows.find(surface);
    return found == m_windows.end() ? nullptr : found->second.get();
}

bool SurfaceWindowPresenter::isInSurfaceWindow(const QWidget* view) {
    if (!view) return false;
    return view->window()->property(kIsInSurfaceWindowProperty).toBool();
}

bool SurfaceWindowPresenter::eventFilter(QObject* watched, QEvent* event) {
    // Closing hides (the window is never deleted on close); remember where it was, and the
    // window manager's frame around it (the native window goes with the hide).
    if (event->type() == QEvent::Hide) {
        if (auto* window = qobject_cast<QWidget*>(watched)) {
            saveFrame(*window);
            const QRect frame = window->frameGeometry();
            const QRect inside = window->geometry();
            const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
                                   frame.right() - inside.right(), frame.bottom() - inside.bottom());
            if (!margins.isNull()) m_frameMargins = margins;
        }
    }
    return QObject::eventFilter(watched, event);
}

std::unique_ptr<QWidget> SurfaceWindowPresenter::makeWindow(Surface surface) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QStringLiteral("Library"));
    window->setProperty(kIsInSurfaceWindowProperty, true);
    addCloseWindowShortcut(window.get());
    KeyboardFocusRing::shared().addWindow(window.get());

    window->setAutoFillBackground(true);
    followAppearance(window.get(), [w = window.get()] { applyBackground(*w); });

    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_makeContent) {
        if (QWidget* content = m_makeContent(surface)) layout->addWidget(content);
    }

    placeOpeningWindow(*window, kLibraryContentSize, kLibraryMinimumSize);
    // A frame saved earlier replaces the centred default.
    restoreFrame(*window);
    window->installEventFilter(this);
    return window;
}

void SurfaceWindowPresenter::saveFrame(const QWidget& window) const {
    const QByteArray geometry = window.saveGeometry();
    settings::write(m_defaults, settings::libraryWindowFrame,
                    foundation::Data{std::string(geometry.constData(), geometry.size())});
}

void SurfaceWindowPresenter::restoreFrame(QWidget& window) const {
    const std::optional<foundation::Data> stored = settings::read(m_defaults, settings::libraryWindowFrame);
    if (!stored || stored->bytes.empty()) return;
    // restoreGeometry refuses unreadable data and pulls a frame back onto a connected screen.
    window.restoreGeometry(QByteArray::fromStdString(stored->bytes));
}

}  // namespace ui
