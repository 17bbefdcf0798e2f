#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QImage>
#include <QObject>
#include <QRectF>

#include "foundation/Clock.h"
#include "foundation/Uuid.h"
#include "library/PreviewMediaKind.h"

namespace preview {

namespace fs = std::filesystem;

class QuickLookLink;
class CloudUploadLink;

// A card's size in points. Its picture is shrunk whole to fit it, or, for a picture much
// taller than wide, is the top of it in this shape.
inline constexpr QSizeF kPreviewCardSize{260, 164};

// One card of the preview stack: a capture that just finished (or was brought back).
struct ScreenshotPreviewItem {
    foundation::Uuid id = foundation::Uuid::make();  // fixed when the card is made
    fs::path url;           // the screenshot in "History", or the recording's movie
    QImage previewImage;    // longest side at most 640 px; a placeholder for a movie at first
    PreviewMediaKind kind = PreviewMediaKind::image;
    std::optional<fs::path> autoSavedURL;  // the copy written into the export folder, once saved
    bool announcesCopy = false;  // show the "Copied" badge on first appearance

    // The picture compares as the same image object (QImage::cacheKey), not pixel by pixel.
    bool operator==(const ScreenshotPreviewItem& other) const;
};

// The model behind the floating preview cards: the cards newest first, at most three on
// screen, each leaving by itself after 8 seconds unless the user is busy with it, the whole
// stack folded away while an editor or Quick Look is in front. It knows nothing of windows:
// the panel and card views read it, react to its signals (animating with the card animation
// when `items` or `dismissingItemIDs` change) and call its operations.
//
// Every setter notifies only when the value really changes. The timers run on the Scheduler
// (the main thread's in the program, a FakeClock in tests). Main thread only.
class ScreenshotPreviewStack : public QObject {
    Q_OBJECT

public:
    // Cards on screen that are not leaving.
    static constexpr int kMaxVisibleCards = 3;
    // Seconds before a card leaves by itself.
    static constexpr double kAutoDismissDelay = 8.0;
    // Seconds between re-checks while a card must stay.
    static constexpr double kRecheckDelay = 2.0;
    // Seconds of the exit animation before a leaving card is removed.
    static constexpr double kExitDuration = 0.32;

    // `scheduler` must outlive the stack.
    explicit ScreenshotPreviewStack(foundation::Scheduler& scheduler, QObject* parent = nullptr);
    ~ScreenshotPreviewStack() override;

    // Optional links, set once the views exist; null means "not there" (Quick Look never
    // visible, nothing uploading). Neither is owned; each must outlive the stack or be unset.
    void setQuickLook(QuickLookLink* quickLook) { m_quickLook = quickLook; }
    void setUploader(CloudUploadLink* uploader) { m_uploader = uploader; }
    QuickLookLink* quickLook() const { return m_quickLook; }
    CloudUploadLink* uploader() const { return m_uploader; }

    // Observed state ----------------------------------------------------------------------

    // The cards, newest first, including the ones that are leaving.
    const std::vector<ScreenshotPreviewItem>& items() const { return m_items; }
    void setItems(std::vector<ScreenshotPreviewItem> items);
    const std::optional<foundation::Uuid>& hoveredItemID() const { return m_hoveredItemID; }
    void setHoveredItemID(std::optional<foundation::Uuid> id);
    const std::optional<foundation::Uuid>& draggingItemID() const { return m_draggingItemID; }
    // The card view sets it when a drag of the card's file begins.
    void setDraggingItemID(std::optional<foundation::Uuid> id);
    // Cards playing their exit animation; they stay in `items` until removed.
    const std::set<foundation::Uuid>& dismissingItemIDs() const { return m_dismissingItemIDs; }
    void setDismissingItemIDs(std::set<foundation::Uuid> ids);
    // Movie cards whose Studio edits are being rendered before a save, copy or drag.
    const std::set<foundation::Uuid>& preparingItemIDs() const { return m_preparingItemIDs; }
    void setPreparingItemIDs(std::set<foundation::Uuid> ids);
    bool isCollapsed() const { return m_isCollapsed; }
    void setCollapsed(bool collapsed);
    // The card areas that take the pointer, in the panel's hosting view coordinates; written
    // by the preview window and the panel presenter.
    const std::vector<QRectF>& interactiveRects() const { return m_interactiveRects; }
    void setInteractiveRects(std::vector<QRectF> rects);

    // Unobserved state --------------------------------------------------------------------

    // Cards whose menu is open; the menu adds and removes its card.
    std::set<foundation::Uuid>& heldItemIDs() { return m_heldItemIDs; }
    const std::set<foundation::Uuid>& heldItemIDs() const { return m_heldItemIDs; }
    // Cards whose upload for a share link runs.
    std::set<foundation::Uuid>& linkingItemIDs() { return m_linkingItemIDs; }
    const std::set<foundation::Uuid>& linkingItemIDs() const { return m_linkingItemIDs; }
    // Whether a card has a pending auto-dismiss timer or re-check.
    bool hasAutoDismissTask(const foundation::Uuid& id) const { return m_autoDismissTasks.contains(id); }

    // Reading --------------------------------------------------------------------------------

    // The first card that is not leaving; Escape dismisses it.
    std::optional<ScreenshotPreviewItem> frontItem() const;
    std::vector<foundation::Uuid> itemIDs() const;
    const ScreenshotPreviewItem* item(const foundation::Uuid& id) const;
    // Index into `items`, or none.
    std::optional<size_t> indexOf(const foundation::Uuid& id) const;

    // Operations -----------------------------------------------------------------------------

    // Puts a new card on top (expanding a collapsed stack); from the fourth visible card on,
    // the older ones go at once, without an exit animation. Starts the card's 8 seconds.
    void add(ScreenshotPreviewItem item);
    // Moves a card to the top and gives it a fresh 8 seconds; false when no card has the id.
    bool bringToFront(const foundation::Uuid& id);
    // Lets a card leave: marks it leaving, closes Quick Look, removes it 0.32 s later. Nothing
    // for an unknown card or one that is already leaving.
    void dismiss(const foundation::Uuid& id);
    // Takes a card out at once, with everything kept for it.
    void remove(const foundation::Uuid& id);
    // (Re)starts the card's 8-second timer.
    void scheduleAutoDismiss(const foundation::Uuid& id);
    // Folds the stack away (editor, Studio or Quick Look in front); an empty stack never folds.
    void collapse();
    // Brings a folded stack back and gives every remaining card its full 8 seconds again.
    void expand();
    // The card view reports the pointer entering (true) and leaving (false) a card.
    void setHovered(const foundation::Uuid& id, bool hovered);
    // The card view reports the end of a card's drag.
    void endDragging(const foundation::Uuid& id);
    // Lets every movie card whose file lies inside `folder` leave; picture cards stay.
    void dismissItemsInFolder(const fs::path& folder);
    // Lets the movie cards of a deleted, trashed or replaced file (or session folder) leave.
    void dismissItemsMatching(const fs::path& url);
    // Lets every card of a capture the Library moved to the Trash leave: the cards of either
    // kind whose file is `location`, and the recording cards inside it when it names a
    // recording's folder. Goes by the path alone, since the capture has left its place.
    void dismissItemsOf(const fs::path& location);

    // Writes one field of a card in place (e.g. its picture after the poster loaded); nothing
    // when the card is gone. Notifies itemsChanged only when the card changed.
    void updateItem(const foundation::Uuid& id, const std::function<void(ScreenshotPreviewItem&)>& change);

signals:
    void itemsChanged();
    void hoveredItemIDChanged();
    void draggingItemIDChanged();
    void dismissingItemIDsChanged();
    void preparingItemIDsChanged();
    void isCollapsedChanged();
    void interactiveRectsChanged();

private:
    void runDueCheck(const foundation::Uuid& id);
    bool mustStay(const foundation::Uuid& id) const;
    void cancelAutoDismiss(const foundation::Uuid& id);
    void startTimer(const foundation::Uuid& id, double delay);

    foundation::Scheduler& m_scheduler;
    QuickLookLink* m_quickLook = nullptr;
    CloudUploadLink* m_uploader = nullptr;

    std::vector<ScreenshotPreviewItem> m_items;
    std::optional<foundation::Uuid> m_hoveredItemID;
    std::optional<foundation::Uuid> m_draggingItemID;
    std::set<foundation::Uuid> m_dismissingItemIDs;
    std::set<foundation::Uuid> m_preparingItemIDs;
    bool m_isCollapsed = false;
    std::vector<QRectF> m_interactiveRects;
    std::set<foundation::Uuid> m_heldItemIDs;
    std::set<foundation::Uuid> m_linkingItemIDs;
    // At most one pending timer or re-check per card.
    std::map<foundation::Uuid, foundation::ScheduledTask> m_autoDismissTasks;
};

// A GIF card: the file's extension is "gif" in any letter case, whatever the card's kind.
bool isGifCard(const ScreenshotPreviewItem& item);

}  // namespace preview
