#include "capture/view/CaptureOverlayController.h"

#include <unistd.h>

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "capture/AspectLock.h"
#include "capture/OwnWindowHider.h"
#include "capture/view/CaptureChromeHostingView.h"
#include "capture/view/CaptureOverlayCanvas.h"
#include "capture/view/CaptureOverlayChrome.h"
#include "capture/view/CaptureOverlayPanel.h"
#include "capture/RememberedAreas.h"
#include "capture/WindowPick.h"
#include "platform/KeyCodes.h"
#include "platform/Defaults.h"
#include "platform/ScreenSource.h"
#include "platform/WindowShape.h"
#include "settings/Settings.h"

namespace capture {

namespace {

// The pixels of `source` under another device pixel ratio (and, optionally, another format
// with the same bytes), without copying them. QImage::setDevicePixelRatio would deep-copy a
// shared image; this view instead keeps a reference to `source`'s pixels for as long as it
// lives, and is read-only: writing to it detaches as any shared QImage does.
QImage sharedView(const QImage& source, double ratio,
                  std::optional<QImage::Format> format = std::nullopt) {
    if (source.isNull()) return {};
    auto owner = std::make_unique<QImage>(source);
    const uchar* bits = owner->constBits();
    QImage view(
        bits, owner->width(), owner->height(), owner->bytesPerLine(),
        format.value_or(owner->format()), [](void* info) { delete static_cast<QImage*>(info); },
        owner.get());
    owner.release();  // the view's cleanup now owns it
    view.setDevicePixelRatio(ratio);
    return view;
}

// The stored key code of the key pressed, by where it sits on the keyboard; where the desktop
// can't tell (no keyboard names), by the keysym it types, and last by Qt's key.
std::optional<int> keyCodeOf(const QKeyEvent& event) {
    if (event.nativeScanCode() != 0) {
        if (auto code = platform::macKeyCodeForScanCode(event.nativeScanCode())) return code;
    }
    if (event.nativeVirtualKey() != 0) {
        if (auto code = platform::macKeyCodeForKeysym(event.nativeVirtualKey())) return code;
    }
    return platform::macKeyCodeForQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

Qt::KeyboardModifiers modifierOf(int key) {
    switch (key) {
        case Qt::Key_Shift:
            return Qt::ShiftModifier;
        case Qt::Key_Control:
            return Qt::ControlModifier;
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            return Qt::AltModifier;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
            return Qt::MetaModifier;
        default:
            return Qt::NoModifier;
    }
}

// A grabbed picture is ARGB32 and, where it shows the screen, opaque. Opaque ARGB32 pixels
// are already valid RGB32, which the raster engine blits without converting, so those are
// only relabelled; a picture with translucent pixels is premultiplied once.
QImage drawablePixels(QImage picture) {
    if (picture.format() == QImage::Format_ARGB32 && !picture.isNull()) {
        const int width = picture.width();
        const int height = picture.height();
        bool opaque = true;
        for (int y = 0; y < height && opaque; ++y) {
            // AND of a whole line, which the compiler vectorises: one read of each pixel.
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            QRgb all = 0xFFFFFFFFu;
            for (int x = 0; x < width; ++x) all &= line[x];
            opaque = qAlpha(all) == 255;
        }
        if (opaque) return sharedView(picture, picture.devicePixelRatio(), QImage::Format_RGB32);
    }
    switch (picture.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return picture;
        default:
            return std::move(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
}

}  // namespace

CaptureOverlayController::CaptureOverlayController(OverlayServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

CaptureOverlayController::~CaptureOverlayController() {
    // A run still open when the program tears the overlay down: give the grabs back, drop the
    // panels and answer the caller so it isn't left waiting. The panels go at once: they
    // refer to this controller, so none may wait for a later deletion.
    std::vector<QPointer<CaptureOverlayPanel>> panels;
    for (const auto& [displayID, panel] : m_panels) panels.push_back(panel);
    m_repaintCheck.cancel();
    finish(std::nullopt);
    for (const auto& panel : panels) delete panel.data();
}

void CaptureOverlayController::run(std::optional<CaptureAction> preset, Completion completion) {
    if (m_isActive) {
        if (completion) completion(std::nullopt);
        return;
    }
    m_completion = std::move(completion);
    setup(preset);
}

void CaptureOverlayController::setup(std::optional<CaptureAction> preset) {
    const auto displays = m_services.screenSource.displays();
    const Qt::KeyboardModifiers modifiers = m_services.keyboardModifiers
                                                ? m_services.keyboardModifiers()
                                                : QGuiApplication::queryKeyboardModifiers();

    m_isActive = true;
    m_preset = preset;
    setBarStep(BarStep::actions);
    setDelaySeconds(0);
    m_isLowered = false;
    // The window list is read once, before any panel exists; hover and clicks walk it.
    m_area.begin(displays, onScreenWindows(), loadAspectLock(m_services.defaults),
                 modifiers.testFlag(Qt::ShiftModifier) ? KeyState::down : KeyState::up);
    resetSelection();

    std::vector<RememberedAreaDisplay> remembered;
    for (const auto& screen : displays) {
        remembered.push_back({screen.displayID, displayUUID(screen.displayID), screen.frame.size()});
    }
    m_rememberedAreas = loadRememberedAreas(m_services.defaults, remembered);

    m_keyboardOwner = m_services.windowShape ? m_services.windowShape->keyboardOwner() : 0;
    // The pictures come first: the panels show them, so they must not be in them.
    takeSnapshots(displays);
    for (const auto& screen : displays) {
        if (screen.displayID == 0) continue;
        auto* panel = new CaptureOverlayPanel(*this, screen);
        m_panels[screen.displayID] = panel;
        panel->show();
        panel->raise();
        panel->canvas().refresh();
    }
    emit isActiveChanged();

    m_inputSeen = false;
    m_quietSeconds = 0;
    scheduleWatchdog();

    const QPointF pointer =
        m_services.pointerLocation ? m_services.pointerLocation() : QPointF(QCursor::pos());
    pointerMoved(pointer);
    if (!m_grabbingPanel && !m_panels.empty()) {
        // The pointer is over no display (or none is known): the first panel takes the keys.
        grabInput(m_panels.begin()->second);
    }
    refreshCanvases();
}

void CaptureOverlayController::takeSnapshots(const std::vector<platform::Screen>& displays) {
    m_snapshots.clear();
    for (const auto& screen : displays) {
        if (m_services.ownWindows) m_services.ownWindows->hide(screen.frame);
        auto grabbed = m_services.screenSource.grabDisplay(screen.displayID);
        if (m_services.ownWindows) m_services.ownWindows->show();
        if (!grabbed) continue;  // that display shows black and has no loupe
        const double scale = std::max(1.0, grabbed->devicePixelRatio());
        const QImage pixels = drawablePixels(std::move(*grabbed));
        m_snapshots[screen.displayID] =
            OverlayShot{sharedView(pixels, 1), scale, sharedView(pixels, scale)};
    }
}

std::vector<OverlayWindow> CaptureOverlayController::onScreenWindows() const {
    WindowFilter filter;
    filter.ownPID = ::getpid();
    if (m_services.windowsToExclude) filter.excludedWindows = m_services.windowsToExclude();

    std::vector<WindowListEntry> entries;
    for (const auto& window : m_services.screenSource.windows()) {
        WindowListEntry entry;
        // X window IDs fit in 29 bits.
        if (window.info.windowID <= 0xFFFFFFFFu) {
            entry.number = static_cast<std::uint32_t>(window.info.windowID);
        }
        entry.ownerPID = window.info.ownerPID;
        entry.layer = window.info.layer;
        entry.sharingState = 1;  // X has no windows that refuse capture
        entry.bounds = window.info.frame;
        entry.alpha = window.info.alpha;
        entry.ownerName = window.ownerName;
        entries.push_back(std::move(entry));
    }
    return pickableWindows(entries, filter);
}

void CaptureOverlayController::finish(std::optional<CaptureRequest> request) {
    if (!m_isActive) return;
    m_isActive = false;
    m_watchdog.cancel();
    releaseInput();

    m_repaintCheck.cancel();
    m_barsShown.clear();
    if (request && (request->action == CaptureAction::record || request->action == CaptureAction::gif)) {
        // Read while the bars still show: the screen keeps their pixels after the panels go,
        // until the windows beneath draw again, and a recording must not start with them.
        QRegion bars;
        for (const auto& [displayID, panel] : m_panels) {
            const auto rects = chromeRects.find(displayID);
            if (!panel || rects == chromeRects.end()) continue;
            for (const QRectF& rect : rects->second) {
                bars += rect.toAlignedRect().translated(panel->geometry().topLeft());
            }
        }
        if (!bars.isEmpty()) m_barsShown = readScreenParts(bars);
    }

    for (auto& [displayID, panel] : m_panels) {
        if (!panel) continue;
        panel->canvas().clearBackground();
        panel->hide();
        panel->deleteLater();
    }
    m_panels.clear();
    // The panels took the keyboard for their grab; the window that had it before takes it
    // again, so what the user types next goes where it went before Alt+1.
    if (m_services.windowShape) m_services.windowShape->giveKeyboardBack(std::exchange(m_keyboardOwner, 0));
    m_snapshots.clear();
    chromeRects.clear();
    m_area.end();
    m_pressDisplayID.reset();

    const bool recording = request && request->action == CaptureAction::record;
    if (!recording) {
        // The camera preview stays up for a recording: the recorder takes it over.
        stopCameraPreview();
        if (m_services.previews.updateCameraPlacement) {
            m_services.previews.updateCameraPlacement(std::nullopt);
        }
    }
    m_warmedCamera = false;
    if (m_services.previews.stopMicrophonePreview) m_services.previews.stopMicrophonePreview();

    if (request && request->target.kind == CaptureRequest::Target::Kind::area) {
        if (const auto uuid = displayUUID(request->displayID)) {
            saveRememberedArea(m_services.defaults, *uuid, request->target.rect);
        }
    }
    emit isActiveChanged();
    emit overlayStateChanged();

    if (auto completion = std::exchange(m_completion, nullptr)) completion(std::move(request));
}

void CaptureOverlayController::whenUncoveredRepainted(std::function<void()> done) {
    m_repaintCheck.cancel();
    checkUncoveredRepaint(std::move(done), int(kLongestRepaintWait / kRepaintCheckInterval));
}

void CaptureOverlayController::checkUncoveredRepaint(std::function<void()> done, int checksLeft) {
    // Drawn over once little of the bars' pixels is left as it was (a window beneath may share
    // a colour with them here and there).
    constexpr double kStillShownShare = 0.2;
    if (m_barsShown.empty() || checksLeft <= 0 || unchangedShareOfScreenParts(m_barsShown) <= kStillShownShare) {
        m_barsShown.clear();
        if (done) done();
        return;
    }
    m_repaintCheck = m_services.scheduler.schedule(
        kRepaintCheckInterval, [this, done = std::move(done), checksLeft]() mutable {
            checkUncoveredRepaint(std::move(done), checksLeft - 1);
        });
}

void CaptureOverlayController::setDelaySeconds(int seconds) {
    if (seconds == m_delaySeconds) return;
    m_delaySeconds = seconds;
    emit delaySecondsChanged();
}

void CaptureOverlayController::setBarStep(BarStep step) {
    if (step == m_barStep) return;
    m_barStep = step;
    emit overlayStateChanged();
}

const OverlayShot* CaptureOverlayController::snapshot(std::uint32_t displayID) const {
    const auto found = m_snapshots.find(displayID);
    return found == m_snapshots.end() ? nullptr : &found->second;
}

QSize CaptureOverlayController::pixelSize(std::optional<std::uint32_t> displayID,
                                          const QRectF& rect) const {
    return m_area.pixelSize(displayID, rect);
}

std::vector<CaptureOverlayPanel*> CaptureOverlayController::panels() const {
    std::vector<CaptureOverlayPanel*> result;
    for (const auto& [displayID, panel] : m_panels) {
        if (panel) result.push_back(panel);
    }
    return result;
}

CaptureOverlayPanel* CaptureOverlayController::panel(std::uint32_t displayID) const {
    const auto found = m_panels.find(displayID);
    return found == m_panels.end() ? nullptr : found->second.data();
}

// Selection ------------------------------------------------------------------------------------

void CaptureOverlayController::resetSelection() {
    m_area.reset();
    leaveRecordSetup();
}

void CaptureOverlayController::apply(SelectionEffect effect) {
    switch (effect) {
        case SelectionEffect::none:
            break;
        case SelectionEffect::redraw:
            refreshCanvases();
            break;
        case SelectionEffect::committed:
            afterCommit();
            break;
        case SelectionEffect::reset:
            leaveRecordSetup();
            refreshCanvases();
            break;
        case SelectionEffect::confirm:
            confirm();
            break;
    }
}

void CaptureOverlayController::afterCommit() {
    leaveRecordSetup();
    refreshCanvases();
    if (m_preset) perform(*m_preset);
}

void CaptureOverlayController::commitSelection(std::uint32_t displayID, const Picked& picked,
                                               const QRectF& rect) {
    if (!m_isActive || !display(displayID)) return;
    m_area.commit(displayID, picked, rect);
    afterCommit();
}

void CaptureOverlayController::perform(CaptureAction action) {
    if (!m_isActive || phase() != Phase::adjusting || !selectionDisplayID()) return;
    if (action == CaptureAction::record && m_barStep != BarStep::recordSetup) {
        // The first Record opens the setup step; the next one (or confirm) records.
        setBarStep(BarStep::recordSetup);
        warmCamera();
        if (m_services.previews.startMicrophonePreview) {
            m_services.previews.startMicrophonePreview(
                settings::read(m_services.defaults, settings::recordingMicrophoneDevice));
        }
        refreshCanvases();
        return;
    }
    CaptureRequest request;
    request.action = action;
    request.target = target(action);
    request.displayID = *selectionDisplayID();
    const bool delayed = action == CaptureAction::screenshot || action == CaptureAction::record ||
                         action == CaptureAction::gif;
    request.delaySeconds = delayed ? m_delaySeconds : 0;
    finish(request);
}

CaptureRequest::Target CaptureOverlayController::target(CaptureAction action) const {
    const Picked& current = picked();
    // A scrolling capture always takes the rectangle, whatever was picked.
    if (action == CaptureAction::scroll || current.kind == Picked::Kind::area) {
        return CaptureRequest::Target::area(selection());
    }
    if (current.kind == Picked::Kind::window) {
        return CaptureRequest::Target::window(current.window.id);
    }
    return CaptureRequest::Target::display();
}

void CaptureOverlayController::confirm() {
    if (!m_isActive) return;
    switch (phase()) {
        case Phase::idle:
            restoreRememberedArea();
            break;
        case Phase::dragging:
            break;
        case Phase::adjusting:
            perform(m_barStep == BarStep::recordSetup ? CaptureAction::record
                                                      : CaptureAction::screenshot);
            break;
    }
}

void CaptureOverlayController::restoreRememberedArea() {
    if (!m_isActive || phase() != Phase::idle || !pointerDisplayID()) return;
    const auto found = m_rememberedAreas.find(*pointerDisplayID());
    if (found == m_rememberedAreas.end()) return;
    commitSelection(found->first, Picked::area(), found->second);
}

void CaptureOverlayController::pickWholeDisplay() {
    if (!m_isActive) return;
    apply(m_area.pickWholeDisplay());
}

void CaptureOverlayController::nudge(double dx, double dy) {
    if (!m_isActive) return;
    apply(m_area.nudge(dx, dy));
}

void CaptureOverlayController::setPickMode(PickMode mode) {
    if (!m_isActive) return;
    apply(m_area.setPickMode(mode));
}

void CaptureOverlayController::chooseAspectLock(AspectLock lock) {
    const QRectF before = shownSelection();
    m_area.setAspectLock(lock);
    saveAspectLock(m_services.defaults, lock);
    if (!m_isActive) return;
    const bool adjusted = m_area.phase() == Phase::adjusting;
    apply(m_area.applyAspectLock());
    if (adjusted && before != m_area.selection()) {
        m_reshapeFrom = before;
        m_reshape.jumpTo(0);
        m_reshape.animateTo(1, ui::quickEase);
        m_reshapeTicker.start();
    }
}

QRectF CaptureOverlayController::shownSelection() const {
    const QRectF& to = m_area.selection();
    if (!m_reshape.isMoving()) return to;
    const double t = std::clamp(m_reshape.value(), 0.0, 1.0);
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(QPointF(mix(m_reshapeFrom.left(), to.left()), mix(m_reshapeFrom.top(), to.top())),
                  QPointF(mix(m_reshapeFrom.right(), to.right()), mix(m_reshapeFrom.bottom(), to.bottom())));
}

void CaptureOverlayController::shiftChanged(ShiftState state) {
    switch (m_area.shiftChanged(state)) {
        case ShiftChange::none:
            break;
        case ShiftChange::aspectLockCycled:
            saveAspectLock(m_services.defaults, m_area.aspectLock());
            refreshCanvases();
            break;
        case ShiftChange::dragReshaped:
            refreshCanvases();
            break;
    }
}

// Pointer and keys -----------------------------------------------------------------------------

std::optional<platform::Screen> CaptureOverlayController::display(std::uint32_t displayID) const {
    for (const auto& screen : m_area.displays()) {
        if (screen.displayID == displayID) return screen;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> CaptureOverlayController::displayAt(QPointF global) const {
    for (const auto& screen : m_area.displays()) {
        if (containsPoint(screen.frame, global)) return screen.displayID;
    }
    return std::nullopt;
}

QPointF CaptureOverlayController::localPoint(std::uint32_t displayID, QPointF global) const {
    const auto screen = display(displayID);
    return screen ? global - screen->frame.topLeft() : global;
}

void CaptureOverlayController::pointerMoved(QPointF global) {
    if (!m_isActive) return;
    noteInput();
    const PointerMove move = m_area.pointerMoved(global);
    if (move == PointerMove::outside) return;
    if (move == PointerMove::enteredDisplay || !m_grabbingPanel) {
        // Keys go to the display under the pointer.
        if (auto* target = panel(*pointerDisplayID())) grabInput(target);
    }
    refreshCanvases();
}

void CaptureOverlayController::pointerPressed(QPointF global, int clickCount) {
    if (!m_isActive) return;
    noteInput();
    const auto displayID = displayAt(global);
    if (!displayID) return;
    m_pressDisplayID = displayID;
    apply(m_area.mouseDown(*displayID, localPoint(*displayID, global), clickCount));
}

void CaptureOverlayController::pointerDragged(QPointF global) {
    if (!m_isActive) return;
    noteInput();
    const auto displayID = m_pressDisplayID ? m_pressDisplayID : displayAt(global);
    if (!displayID) return;
    apply(m_area.mouseDragged(*displayID, localPoint(*displayID, global)));
}

void CaptureOverlayController::pointerReleased(QPointF global) {
    if (!m_isActive) return;
    noteInput();
    const auto displayID = m_pressDisplayID ? m_pressDisplayID : displayAt(global);
    m_pressDisplayID.reset();
    if (!displayID) return;
    apply(m_area.mouseUp(*displayID, localPoint(*displayID, global)));
}

bool CaptureOverlayController::handleKey(const QKeyEvent& event) {
    if (!m_isActive) return false;
    noteInput();
    const bool press = event.type() == QEvent::KeyPress;
    OverlayKeyEvent key;
    key.keyCode = keyCodeOf(event);
    key.isAutoRepeat = event.isAutoRepeat();
    // Caps Lock keeps a Shift press from counting as a tap; X reports it as the lock bit.
    constexpr quint32 kX11LockMask = 1u << 1;
    key.capsLock = (event.nativeModifiers() & kX11LockMask) != 0;
    key.modifiers = event.modifiers();
    if (platform::isModifierQtKey(event.key())) {
        // The modifiers after the change: X reports them as they were before the key.
        key.type = OverlayKeyEvent::Type::modifiersChanged;
        key.modifiers = press ? key.modifiers | modifierOf(event.key())
                              : key.modifiers & ~modifierOf(event.key());
    } else {
        key.type = press ? OverlayKeyEvent::Type::keyDown : OverlayKeyEvent::Type::keyUp;
    }
    // An open menu takes its own Escape: the menu closes, the step and the run stay.
    if (press && event.key() == Qt::Key_Escape) {
        bool closed = false;
        for (const auto& [displayID, panel] : m_panels) {
            if (panel && panel->chromeHost().chrome().closeMenus()) closed = true;
        }
        if (closed) return true;
    }
    return handleKeyEvent(key, *this) == KeyDisposition::consumed;
}

void CaptureOverlayController::refreshCanvases() {
    updateCameraPlacement();
    for (auto* each : panels()) each->canvas().refresh();
    emit overlayStateChanged();
}

// Record setup step ----------------------------------------------------------------------------

void CaptureOverlayController::leaveRecordSetup() {
    if (m_barStep == BarStep::actions) return;
    setBarStep(BarStep::actions);
    stopCameraPreview();
    if (m_services.previews.updateCameraPlacement) {
        m_services.previews.updateCameraPlacement(std::nullopt);
    }
    if (m_services.previews.stopMicrophonePreview) m_services.previews.stopMicrophonePreview();
}

void CaptureOverlayController::stopCameraPreview() {
    if (!std::exchange(m_warmedCamera, false)) return;
    if (m_services.previews.stopCameraPreview) m_services.previews.stopCameraPreview();
}

void CaptureOverlayController::warmCamera() {
    const auto device = settings::read(m_services.defaults, settings::recordingCameraDevice);
    if (!device || device->empty() || m_warmedCamera) return;
    m_warmedCamera = true;
    const auto displayID = selectionDisplayID() ? selectionDisplayID() : pointerDisplayID();
    updateCameraPlacement();
    if (m_services.previews.startCameraPreview) {
        m_services.previews.startCameraPreview(*device, displayID);
    }
}

std::optional<QRectF> CaptureOverlayController::cameraBubble(std::uint32_t displayID) const {
    if (!m_warmedCamera || m_barStep != BarStep::recordSetup || selectionDisplayID() != displayID ||
        !display(displayID))
        return std::nullopt;
    return cameraBubbleRect(selection());
}

QImage CaptureOverlayController::latestCameraFrame() const {
    return m_services.previews.latestCameraFrame ? m_services.previews.latestCameraFrame() : QImage();
}

void CaptureOverlayController::updateCameraPlacement() {
    if (!m_services.previews.updateCameraPlacement) return;
    std::optional<CameraPlacement> placement;
    if (const auto displayID = selectionDisplayID()) {
        if (const auto bubble = cameraBubble(*displayID)) {
            placement = CameraPlacement{*displayID, bubble->translated(display(*displayID)->frame.topLeft())};
        }
    }
    m_services.previews.updateCameraPlacement(placement);
}

void CaptureOverlayController::cameraDeviceChanged() {
    stopCameraPreview();
    if (m_barStep == BarStep::recordSetup) warmCamera();
}

void CaptureOverlayController::microphoneDeviceChanged() {
    if (m_barStep != BarStep::recordSetup || !m_services.previews.startMicrophonePreview) return;
    m_services.previews.startMicrophonePreview(
        settings::read(m_services.defaults, settings::recordingMicrophoneDevice).value_or(""));
}

void CaptureOverlayController::ensureMediaAccess(MediaKind kind,
                                                 std::function<void(bool granted)> done) {
    const auto& previews = m_services.previews;
    if (!previews.isAccessAuthorized || previews.isAccessAuthorized(kind) ||
        !previews.requestAccess) {
        const bool granted = !previews.isAccessAuthorized || previews.isAccessAuthorized(kind);
        if (done) done(granted);
        return;
    }
    setLowered(true);
    QPointer<CaptureOverlayController> self(this);
    previews.requestAccess(kind, [self, done = std::move(done)](bool granted) {
        if (self) self->setLowered(false);
        if (done) done(granted);
    });
}

void CaptureOverlayController::setLowered(bool lowered) {
    if (lowered == m_isLowered) return;
    m_isLowered = lowered;
    if (lowered) {
        // A question from the system must be able to take the keyboard and pointer.
        releaseInput();
        for (auto* each : panels()) each->lower();
        return;
    }
    if (!m_isActive) return;
    for (auto* each : panels()) each->raise();
    if (auto* target = pointerDisplayID() ? panel(*pointerDisplayID()) : nullptr) {
        grabInput(target);
    } else if (!m_panels.empty()) {
        grabInput(m_panels.begin()->second);
    }
}

// Grabs and watchdog ---------------------------------------------------------------------------

void CaptureOverlayController::grabInput(CaptureOverlayPanel* target) {
    if (!target || m_isLowered || !m_isActive) return;
    if (m_grabbingPanel == target) return;
    releaseInput();
    target->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
    target->grabKeyboard();
    // The canvas takes the pointer, so every press lands where it is handled.
    target->canvas().grabMouse();
    m_grabbingPanel = target;
    confirmGrabs();
}

// The X server refuses a grab while another client holds the keyboard or pointer for a moment
// (a menu closing, a key daemon, a window manager mid-map) or before the panel is viewable, and
// Qt doesn't try again: ask again until both are ours, or the overlay is lowered or gone.
void CaptureOverlayController::confirmGrabs() {
    m_grabRetry.cancel();
    auto* holder = m_grabbingPanel.data();
    if (!holder || m_isLowered || !m_isActive) return;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    QWindow* window = holder->windowHandle();
    if (!window) return;
    const bool keyboard = window->setKeyboardGrabEnabled(true);
    const bool pointer = window->setMouseGrabEnabled(true);
    if (keyboard && pointer) return;
    QPointer<CaptureOverlayController> self(this);
    m_grabRetry = m_services.scheduler.schedule(kGrabRetrySeconds, [self] {
        if (self) self->confirmGrabs();
    });
}

void CaptureOverlayController::releaseInput() {
    m_grabRetry.cancel();
    if (auto* holder = m_grabbingPanel.data()) {
        holder->canvas().releaseMouse();
        holder->releaseKeyboard();
    }
    m_grabbingPanel = nullptr;
}

void CaptureOverlayController::scheduleWatchdog() {
    QPointer<CaptureOverlayController> self(this);
    m_watchdog = m_services.scheduler.schedule(kWatchdogTick, [self] {
        if (self) self->watchdogTick();
    });
}

void CaptureOverlayController::watchdogTick() {
    if (!m_isActive) return;
    m_quietSeconds = std::exchange(m_inputSeen, false) ? 0 : m_quietSeconds + kWatchdogTick;
    if (m_quietSeconds >= kInputWatchdogSeconds) {
        finish(std::nullopt);
        return;
    }
    scheduleWatchdog();
}

// Displays -------------------------------------------------------------------------------------

std::optional<std::string> CaptureOverlayController::displayUUID(std::uint32_t displayID) const {
    // A display's identifier already stays the same across runs (it derives from the monitor),
    // so its hexadecimal form is what the remembered areas are stored under.
    if (displayID == 0) return std::nullopt;
    char text[9];
    std::snprintf(text, sizeof text, "%08X", displayID);
    return std::string(text);
}

}  // namespace capture
