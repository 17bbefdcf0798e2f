#include "preview/view/PreviewPanelPresenter.h"

#include <QTimer>

#include "foundation/Memory.h"

#include "platform/ScreenLookup.h"
#include "preview/PreviewCards.h"
#include "preview/view/PreviewPanel.h"
#include "preview/view/PreviewWindowCaptureExclusion.h"
#include "preview/view/PreviewWindowPlacement.h"
#include "preview/view/PreviewWindowView.h"

namespace preview {

PreviewPanelPresenter::PreviewPanelPresenter(Services services, QObject* parent)
    : QObject(parent), m_services(services) {
    // A screen that grows, shrinks or goes while cards are up: the panel follows the usable
    // area of its screen (or of the screen the user works on), so the cards keep to its corner.
    connect(&m_services.screens.provider(), &platform::ScreenProvider::displaysChanged, this, [this] {
        if (m_panel && m_services.placement.previewWindow() == m_panel) m_services.placement.place();
    });
}

PreviewPanelPresenter::~PreviewPanelPresenter() {
    delete m_panel.data();
    for (const QPointer<PreviewPanel>& released : m_releasedPanels) delete released.data();
}

PreviewPanel* PreviewPanelPresenter::panel() const { return m_panel.data(); }

PreviewPanel* PreviewPanelPresenter::makePanel() {
    QRect frame(0, 0, 1, 1);
    if (auto main = m_services.screens.provider().mainScreen())
        frame = PreviewWindowPlacement::targetFrame(*main);
    auto* panel = new PreviewPanel(
        m_services.cards, m_services.windowShape, m_services.clock, m_services.scheduler,
        [this] { requestClose(); }, frame);
    panel->windowView()->setGlobalKeyMonitor(m_services.keyMonitor);
    // A card that slides onto the recorded region, or the last one folding away, takes the
    // panel off the screen.
    connect(panel->windowView(), &PreviewWindowView::paintedRegionChanged, this,
            [this] { keepOffScreenWhileHidden(); });
    return panel;
}

void PreviewPanelPresenter::setRecordedRegion(std::optional<QRectF> region) {
    m_recordedRegion = region;
    keepOffScreenWhileHidden();
}

bool PreviewPanelPresenter::isOverRecording() const {
    if (!m_panel || !m_recordedRegion || !m_services.captureExclusion.leavesOutOfRecordings(m_panel))
        return false;
    const QRect recorded = m_recordedRegion->toAlignedRect();
    // A panel not laid out yet (never shown) counts with its whole frame.
    const QRegion shown = m_panel->isVisible() || !m_panel->shownRegion().isEmpty()
                              ? m_panel->shownRegion()
                              : QRegion(m_panel->geometry());
    return shown.intersects(recorded);
}

bool PreviewPanelPresenter::showsNothing() const {
    // Folded away while an editor, the Studio or Quick Look is in front, the cards leave the
    // panel clear: a clear window over the work area would still be mapped and stacked above
    // the others, so it goes until they come back.
    return m_panel && m_panel->windowView()->isFoldedAway();
}

void PreviewPanelPresenter::keepOffScreenWhileHidden() {
    PreviewWindowPlacement& placement = m_services.placement;
    const bool off = isOverRecording() || showsNothing();
    if (off == placement.isHeldBack()) return;
    placement.setHeldBack(off);
    if (!off && m_panel) placement.bringToFront();
}

void PreviewPanelPresenter::requestClose() {
    if (!m_services.cards.stack().items().empty()) return;
    if (m_services.quickLook) m_services.quickLook->close();
    hide();
}

void PreviewPanelPresenter::show(std::optional<std::uint32_t> displayID) {
    if (!m_panel) m_panel = makePanel();
    m_services.captureExclusion.registerWindow(m_panel, false);

    PreviewWindowPlacement& placement = m_services.placement;
    placement.attach(m_panel);
    keepOffScreenWhileHidden();
    placement.bringToFront();

    std::optional<std::uint32_t> target = displayID;
    if (!target || !m_services.screens.screen(target)) {
        target.reset();
        if (auto screen = m_services.screens.targetScreen(false))
            target = platform::ScreenLookup::displayID(*screen);
    }
    placement.setTargetDisplayID(target);
    placement.place();
    keepOffScreenWhileHidden();
    placement.bringToFront();
    placement.bringToFrontAfterDelays();
}

void PreviewPanelPresenter::hide() {
    m_services.cards.stack().setInteractiveRects({});
    if (!m_panel) return;
    PreviewPanel* panel = m_panel;
    m_panel.clear();
    panel->hide();
    // The request to close may come from inside the panel's own views.
    std::erase_if(m_releasedPanels,
                  [](const QPointer<PreviewPanel>& held) { return held.isNull(); });
    m_releasedPanels.emplace_back(panel);
    // The cards held the last pictures of the captures (thumbnails, backing store): once
    // they are all gone, the heap they leave is handed back, not kept for the next one.
    connect(panel, &QObject::destroyed, this,
            [] { QTimer::singleShot(0, [] { foundation::returnFreedMemoryInBackground(); }); });
    panel->deleteLater();
}

void PreviewPanelPresenter::annotate(const std::filesystem::path& picture) {
    if (onAnnotate) onAnnotate(picture);
}

void PreviewPanelPresenter::editVideo(const std::filesystem::path& movie) {
    if (onEditVideo) onEditVideo(movie);
}

}  // namespace preview
