#include "recorder/view/RecordingAreaHighlightPresenter.h"

#include <QPainter>
#include <QWindow>

#include "platform/ScreenLookup.h"
#include "platform/WindowShape.h"
#include "ui/DesignTokens.h"

namespace recorder {

namespace {

constexpr int kOutlineWidth = 2;

// The dimming (or the outline) drawn over the panel's shape.
class RecordingAreaHighlightView final : public QWidget {
public:
    RecordingAreaHighlightView(QColor colour, bool composited)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                               Qt::X11BypassWindowManagerHint),
          m_colour(colour)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        if (composited) setAttribute(Qt::WA_TranslucentBackground);
        setWindowTitle(QStringLiteral("Recording area"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), m_colour);
    }

private:
    QColor m_colour;
};

}  // namespace

QRegion highlightShape(const QRect& screen, const QRect& area, bool composited)
{
    const QRect local = screen.translated(-screen.topLeft());
    const QRect hole = area.translated(-screen.topLeft());
    if (composited) return QRegion(local).subtracted(QRegion(hole));
    const QRect ring = hole.adjusted(-kOutlineWidth, -kOutlineWidth, kOutlineWidth, kOutlineWidth);
    return QRegion(ring).subtracted(QRegion(hole)).intersected(QRegion(local));
}

RecordingAreaHighlightPresenter::RecordingAreaHighlightPresenter(
    platform::WindowShape& windowShape, std::function<void(QWidget*)> registerAlwaysHidden)
    : m_windowShape(windowShape),
      m_registerAlwaysHidden(std::move(registerAlwaysHidden))
{
}

RecordingAreaHighlightPresenter::~RecordingAreaHighlightPresenter() { hide(); }

void RecordingAreaHighlightPresenter::show(const QRectF& screenFrame, const QRectF& area)
{
    hide();
    // The program's own appearance, which the user may have set apart from the desktop's.
    const bool dark = ui::appAppearance() == ui::Appearance::dark;
    const bool composited = m_windowShape.hasCompositor();
    QColor colour = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    // Without a compositor an opaque dimming would hide the desktop: an outline instead.
    if (composited) colour.setAlphaF(dark ? 0.16f : 0.28f);

    auto* view = new RecordingAreaHighlightView(colour, composited);
    const QRect screen = screenFrame.toAlignedRect();
    view->setGeometry(screen);
    view->setMask(highlightShape(screen, area.toAlignedRect(), composited));
    if (m_registerAlwaysHidden) m_registerAlwaysHidden(view);
    m_panel = view;
    view->show();
    if (QWindow* window = view->windowHandle()) {
        m_windowShape.setInputRegion(window, {});
        m_windowShape.showOnAllDesktops(window);
    }
}

void RecordingAreaHighlightPresenter::show(const platform::ScreenLookup& screens,
                                           std::optional<std::uint32_t> displayID,
                                           const QRectF& area)
{
    std::optional<platform::Screen> screen = screens.screen(displayID);
    if (!screen) screen = screens.provider().mainScreen();
    if (!screen) {
        hide();
        return;
    }
    show(screen->frame, area);
}

void RecordingAreaHighlightPresenter::hide()
{
    if (m_panel) m_panel->close();  // deletes it
    m_panel = nullptr;
}

}  // namespace recorder
