#include "preview/ScreenshotPreviewStack.h"

#include <algorithm>
#include <string>

#include <QPointer>

#include "foundation/Paths.h"
#include "preview/CloudUploadLink.h"
#include "preview/PreviewLinks.h"
#include "recorder/RecordingSession.h"

namespace preview {

using foundation::standardized;

bool ScreenshotPreviewItem::operator==(const ScreenshotPreviewItem& other) const {
    return id == other.id && url == other.url && previewImage.cacheKey() == other.previewImage.cacheKey() &&
           kind == other.kind && autoSavedURL == other.autoSavedURL && announcesCopy == other.announcesCopy;
}

ScreenshotPreviewStack::ScreenshotPreviewStack(foundation::Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_scheduler(scheduler) {}

ScreenshotPreviewStack::~ScreenshotPreviewStack() {
    for (const auto& [id, task] : m_autoDismissTasks) task.cancel();
}

// Observed state ------------------------------------------------------------------------------

void ScreenshotPreviewStack::setItems(std::vector<ScreenshotPreviewItem> items) {
    if (items == m_items) return;
    m_items = std::move(items);
    emit itemsChanged();
}

void ScreenshotPreviewStack::setHoveredItemID(std::optional<foundation::Uuid> id) {
    if (id == m_hoveredItemID) return;
    m_hoveredItemID = id;
    emit hoveredItemIDChanged();
}

void ScreenshotPreviewStack::setDraggingItemID(std::optional<foundation::Uuid> id) {
    if (id == m_draggingItemID) return;
    m_draggingItemID = id;
    emit draggingItemIDChanged();
}

void ScreenshotPreviewStack::setDismissingItemIDs(std::set<foundation::Uuid> ids) {
    if (ids == m_dismissingItemIDs) return;
    m_dismissingItemIDs = std::move(ids);
    emit dismissingItemIDsChanged();
}

void ScreenshotPreviewStack::setPreparingItemIDs(std::set<foundation::Uuid> ids) {
    if (ids == m_preparingItemIDs) return;
    m_preparingItemIDs = std::move(ids);
    emit preparingItemIDsChanged();
}

void ScreenshotPreviewStack::setCollapsed(bool collapsed) {
    if (collapsed == m_isCollapsed) return;
    m_isCollapsed = collapsed;
    emit isCollapsedChanged();
}

void ScreenshotPreviewStack::setInteractiveRects(std::vector<QRectF> rects) {
    if (rects == m_interactiveRects) return;
    m_interactiveRects = std::move(rects);
    emit interactiveRectsChanged();
}

// Reading ---------------------------------------------------------------------------------------

std::optional<ScreenshotPreviewItem> ScreenshotPreviewStack::frontItem() const {
    for (const auto& item : m_items) {
        if (!m_dismissingItemIDs.contains(item.id)) return item;
    }
    return std::nullopt;
}

std::vector<foundation::Uuid> ScreenshotPreviewStack::itemIDs() const {
    std::vector<foundation::Uuid> ids;
    ids.reserve(m_items.size());
    for (const auto& item : m_items) ids.push_back(item.id);
    return ids;
}

const ScreenshotPreviewItem* ScreenshotPreviewStack::item(const foundation::Uuid& id) const {
    const auto found = std::ranges::find(m_items, id, &ScreenshotPreviewItem::id);
    return found == m_items.end() ? nullptr : &*found;
}

std::optional<size_t> ScreenshotPreviewStack::indexOf(const foundation::Uuid& id) const {
    const auto found = std::ranges::find(m_items, id, &ScreenshotPreviewItem::id);
    if (found == m_items.end()) return std::nullopt;
    return static_cast<size_t>(found - m_items.begin());
}

void ScreenshotPreviewStack::updateItem(const foundation::Uuid& id,
                                        const std::function<void(ScreenshotPreviewItem&)>& change) {
    const auto index = indexOf(id);
    if (!index) return;
    auto items = m_items;
    change(items[*index]);
    items[*index].id = id;  // a card keeps its identity
    setItems(std::move(items));
}

// Operations ------------------------------------------------------------------------------------

void ScreenshotPreviewStack::add(ScreenshotPreviewItem item) {
    expand();
    const auto id = item.id;
    auto items = m_items;
    items.insert(items.begin(), std::move(item));
    setItems(std::move(items));

    std::vector<foundation::Uuid> overflow;
    int visible = 0;
    for (const auto& card : m_items) {
        if (m_dismissingItemIDs.contains(card.id)) continue;
        if (++visible > kMaxVisibleCards) overflow.push_back(card.id);
    }
    for (const auto& old : overflow) remove(old);

    scheduleAutoDismiss(id);
}

bool ScreenshotPreviewStack::bringToFront(const foundation::Uuid& id) {
    const auto index = indexOf(id);
    if (!index) return false;
    expand();
    // expand() leaves the cards where they are, so the index still holds.
    auto items = m_items;
    std::rotate(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(*index),
                items.begin() + static_cast<std::ptrdiff_t>(*index) + 1);
    setItems(std::move(items));
    scheduleAutoDismiss(id);
    return true;
}

void ScreenshotPreviewStack::dismiss(const foundation::Uuid& id) {
    if (!indexOf(id) || m_dismissingItemIDs.contains(id)) return;
    if (m_quickLook) m_quickLook->close();

    auto dismissing = m_dismissingItemIDs;
    dismissing.insert(id);
    setDismissingItemIDs(std::move(dismissing));
    if (m_hoveredItemID == id) setHoveredItemID(std::nullopt);
    if (m_draggingItemID == id) setDraggingItemID(std::nullopt);

    // Not stored and never cancelled: a leaving card is always removed.
    QPointer<ScreenshotPreviewStack> self(this);
    m_scheduler.schedule(kExitDuration, [self, id] {
        if (self) self->remove(id);
    });
}

void ScreenshotPreviewStack::remove(const foundation::Uuid& id) {
    auto items = m_items;
    std::erase_if(items, [&](const ScreenshotPreviewItem& card) { return card.id == id; });
    setItems(std::move(items));

    if (m_dismissingItemIDs.contains(id)) {
        auto dismissing = m_dismissingItemIDs;
        dismissing.erase(id);
        setDismissingItemIDs(std::move(dismissing));
    }
    m_heldItemIDs.erase(id);
    m_linkingItemIDs.erase(id);
    if (m_preparingItemIDs.contains(id)) {
        auto preparing = m_preparingItemIDs;
        preparing.erase(id);
        setPreparingItemIDs(std::move(preparing));
    }
    cancelAutoDismiss(id);
    if (m_hoveredItemID == id) setHoveredItemID(std::nullopt);
    if (m_draggingItemID == id) setDraggingItemID(std::nullopt);
    if (m_items.empty() && m_isCollapsed) setCollapsed(false);
}

void ScreenshotPreviewStack::scheduleAutoDismiss(const foundation::Uuid& id) {
    startTimer(id, kAutoDismissDelay);
}

void ScreenshotPreviewStack::startTimer(const foundation::Uuid& id, double delay) {
    cancelAutoDismiss(id);
    QPointer<ScreenshotPreviewStack> self(this);
    // The handle is shared with the job so it can tell whether it was cancelled meanwhile.
    auto task = std::make_shared<foundation::ScheduledTask>();
    *task = m_scheduler.schedule(delay, [self, id, task] {
        if (!self || task->isCancelled()) return;
        self->runDueCheck(id);
    });
    m_autoDismissTasks[id] = *task;
}

void ScreenshotPreviewStack::cancelAutoDismiss(const foundation::Uuid& id) {
    const auto found = m_autoDismissTasks.find(id);
    if (found == m_autoDismissTasks.end()) return;
    found->second.cancel();
    m_autoDismissTasks.erase(found);
}

bool ScreenshotPreviewStack::mustStay(const foundation::Uuid& id) const {
    return m_hoveredItemID.has_value() || m_heldItemIDs.contains(id) || m_isCollapsed ||
           (m_quickLook && m_quickLook->isVisible()) || m_draggingItemID == id ||
           m_preparingItemIDs.contains(id) || m_linkingItemIDs.contains(id) ||
           (m_uploader && m_uploader->isUploading(id));
}

void ScreenshotPreviewStack::runDueCheck(const foundation::Uuid& id) {
    m_autoDismissTasks.erase(id);
    if (!indexOf(id)) return;
    if (mustStay(id)) {
        startTimer(id, kRecheckDelay);
        return;
    }
    dismiss(id);
}

void ScreenshotPreviewStack::collapse() {
    if (m_items.empty()) return;
    setCollapsed(true);
}

void ScreenshotPreviewStack::expand() {
    if (!m_isCollapsed) return;
    setCollapsed(false);
    for (const auto& id : itemIDs()) {
        if (!m_dismissingItemIDs.contains(id)) scheduleAutoDismiss(id);
    }
}

void ScreenshotPreviewStack::setHovered(const foundation::Uuid& id, bool hovered) {
    if (hovered) {
        setHoveredItemID(id);
    } else if (m_hoveredItemID == id) {
        setHoveredItemID(std::nullopt);
    }
}

void ScreenshotPreviewStack::endDragging(const foundation::Uuid& id) {
    if (m_draggingItemID == id) setDraggingItemID(std::nullopt);
}

void ScreenshotPreviewStack::dismissItemsInFolder(const fs::path& folder) {
    std::string prefix = standardized(folder).native();
    if (!prefix.ends_with('/')) prefix += '/';
    std::vector<foundation::Uuid> collected;
    for (const auto& card : m_items) {
        if (card.kind == PreviewMediaKind::video && standardized(card.url).native().starts_with(prefix)) {
            collected.push_back(card.id);
        }
    }
    for (const auto& id : collected) dismiss(id);
}

void ScreenshotPreviewStack::dismissItemsMatching(const fs::path& url) {
    const fs::path target = standardized(url);  // without a trailing "/"
    if (recorder::RecordingSession::isRecordingFolder(target)) {
        dismissItemsInFolder(target);
        return;
    }
    if (recorder::RecordingSession::isRecordingFolder(target.parent_path())) {
        dismissItemsInFolder(target.parent_path());
        return;
    }
    std::vector<foundation::Uuid> collected;
    for (const auto& card : m_items) {
        if (card.kind == PreviewMediaKind::video && standardized(card.url) == target) {
            collected.push_back(card.id);
        }
    }
    for (const auto& id : collected) dismiss(id);
}

void ScreenshotPreviewStack::dismissItemsOf(const fs::path& location) {
    const fs::path target = standardized(location);
    std::vector<foundation::Uuid> collected;
    for (const auto& card : m_items) {
        if (standardized(card.url) == target) collected.push_back(card.id);
    }
    for (const auto& id : collected) dismiss(id);
    dismissItemsInFolder(target);
}

bool isGifCard(const ScreenshotPreviewItem& item) {
    std::string extension = item.url.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".gif";
}


}  // namespace preview
