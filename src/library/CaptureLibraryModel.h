#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include <QObject>
#include <QString>

#include "foundation/BackgroundTask.h"
#include "foundation/Clock.h"
#include "foundation/JsonCoding.h"
#include "library/CaptureLibraryItem.h"
#include "library/CaptureLibraryScan.h"

namespace foundation {
class SerialQueue;
}

namespace library {

class ScreenshotHistoryStore;

// The five Library filters, stored by case name.
enum class CaptureLibraryFilter { all, screenshots, recordings, motion, gifs };

inline constexpr std::array kAllCaptureLibraryFilters{
    CaptureLibraryFilter::all, CaptureLibraryFilter::screenshots, CaptureLibraryFilter::recordings,
    CaptureLibraryFilter::motion, CaptureLibraryFilter::gifs};

// Whether the item belongs under the filter. An item may match several (a Motion still matches
// both screenshots and motion); every count and pass uses this one test.
bool matches(CaptureLibraryFilter filter, const CaptureLibraryItem& item);

// The state behind the Library window and the notch's Library: every item of the last scan,
// the visible ones after the filter and the search, counts per filter, the selection, the
// inline rename state and the messages the window shows. Lives on the main thread; the only
// work elsewhere is the scan, which gets copies of what it reads.
class CaptureLibraryModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<library::CaptureLibraryFilter> filter READ filter WRITE setFilter
                   NOTIFY filterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(qint64 contentRevision READ contentRevision NOTIFY contentRevisionChanged)

public:
    // The folder being recorded now, if any (the recorder's active session).
    using ActiveSessionSource = std::function<std::optional<fs::path>()>;
    // The scan; tests hand in one that counts or waits.
    using ScanFunction = std::function<std::vector<CaptureLibraryItem>(
        const std::vector<CaptureLibraryHistorySnapshot>&, const fs::path&,
        const std::optional<std::string>&, std::stop_token)>;

    CaptureLibraryModel(const ScreenshotHistoryStore& history, foundation::Scheduler& scheduler,
                        ActiveSessionSource activeSession = {}, ScanFunction scan = scanLibrary,
                        QObject* parent = nullptr);
    ~CaptureLibraryModel() override;

    static constexpr double kRefreshDelay = 0.1;
    static constexpr double kSearchDelay = 0.15;
    static constexpr double kStatusDuration = 1.8;

    std::optional<CaptureLibraryFilter> filter() const { return m_filter; }
    // Every write runs the filter pass at once, also of the same filter.
    void setFilter(std::optional<CaptureLibraryFilter> filter);
    QString searchText() const { return m_searchText; }
    // Every write restarts the search delay, also of the same text.
    void setSearchText(const QString& text);

    const std::set<std::string>& selection() const { return m_selection; }
    void setSelection(std::set<std::string> selection);
    const std::optional<std::string>& selectionAnchor() const { return m_selectionAnchor; }
    const std::vector<CaptureLibraryItem>& items() const { return m_items; }
    const std::vector<CaptureLibraryItem>& visibleItems() const { return m_visibleItems; }
    qint64 contentRevision() const { return m_contentRevision; }
    // Empty until the first scan is applied, then all five filters.
    const std::map<CaptureLibraryFilter, int>& counts() const { return m_counts; }
    bool isLoading() const { return m_isLoading; }

    const std::optional<std::string>& operationTitle() const { return m_operationTitle; }
    // Setting the title (none included) ends the way to stop the operation before it.
    void setOperationTitle(std::optional<std::string> title);
    // How the running operation is stopped (an upload); the notice then offers it.
    void setOperationCancel(std::function<void()> cancel);
    // Changes what the running operation's title says (its progress) and keeps its way to stop;
    // nothing while none runs.
    void retitleOperation(std::string title);
    bool canCancelOperation() const { return static_cast<bool>(m_cancelOperation); }
    // Stops the running operation when it can be stopped; nothing otherwise.
    void cancelOperation();
    const std::optional<std::string>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(std::optional<std::string> message);
    const std::optional<std::string>& statusMessage() const { return m_statusMessage; }
    const std::optional<CaptureLibraryItem>& renamingItem() const { return m_renamingItem; }
    void setRenamingItem(std::optional<CaptureLibraryItem> item);
    const QString& renameText() const { return m_renameText; }
    void setRenameText(const QString& text);

    // Reloads every item: waits kRefreshDelay (so a burst of calls costs one scan), scans off
    // the main thread and applies the result unless a newer refresh came meanwhile.
    void refresh();
    // Rebuilds the visible list from items, filter and search, and repairs the selection.
    void applyFilter();
    void scheduleSearch();
    // Shows `text` as the status line for kStatusDuration.
    void showStatus(const std::string& text);
    // Hides items on their way to the Trash at once, and through later refreshes while their
    // ids stay pending.
    void hideItems(const std::set<std::string>& ids);
    // Gives back ids whose items weren't moved, so the next refresh shows them again.
    void unhideItems(const std::set<std::string>& ids);
    // True while the visible list changes because items on their way to the Trash are hidden:
    // the grid's cards close up on a spring then.
    bool isHidingItems() const { return m_hidingItems; }

    void setOpenWindow(std::function<void()> openWindow);
    // Opens the Library window now, or once the opener is registered.
    void openLibrary();

    // Selection: positions are places in visibleItems.
    std::vector<CaptureLibraryItem> selectedItems() const;
    void select(const std::string& id, bool extending, bool toggling);
    void moveSelection(int offset, bool extending);
    void selectAll();
    // Narrows a selection of several to one; false when fewer than two were selected.
    bool collapseSelection();
    // While the Library's selection mode picks captures one by one, only what the user picked
    // is selected: the filter pass leaves an empty selection empty, and a Move to Trash selects
    // nothing in place of what it hid.
    void setPicking(bool picking) { m_picking = picking; }
    bool isPicking() const { return m_picking; }

signals:
    void filterChanged();
    void searchTextChanged();
    void selectionChanged();
    void itemsChanged();
    void visibleItemsChanged();
    void contentRevisionChanged();
    void countsChanged();
    void isLoadingChanged();
    void operationTitleChanged();
    void errorMessageChanged();
    void statusMessageChanged();
    void renamingItemChanged();
    void renameTextChanged();

private:
    void startScan(std::uint64_t generation, std::vector<CaptureLibraryHistorySnapshot> snapshots,
                   std::optional<std::string> activeSessionPath);
    void applyScan(std::uint64_t generation, std::vector<CaptureLibraryItem> scanned);
    void setItems(std::vector<CaptureLibraryItem> items);
    void recount();
    void setLoading(bool loading);
    void setStatusMessage(std::optional<std::string> message);
    std::optional<int> position(const std::string& id) const;

    const ScreenshotHistoryStore& m_history;
    foundation::Scheduler& m_scheduler;
    ActiveSessionSource m_activeSession;
    ScanFunction m_scan;

    std::optional<CaptureLibraryFilter> m_filter = CaptureLibraryFilter::all;
    QString m_searchText;
    std::set<std::string> m_selection;
    std::optional<std::string> m_selectionAnchor;
    bool m_picking = false;
    bool m_hidingItems = false;
    std::vector<CaptureLibraryItem> m_items;
    // What the filter pass asks of each item, index for index with m_items: the case- and
    // accent-folded name and file name, and whether the file is a GIF.
    struct ItemFacts {
        QString name;
        QString fileName;
        bool isGif = false;
    };
    std::vector<ItemFacts> m_itemFacts;
    std::vector<CaptureLibraryItem> m_visibleItems;
    qint64 m_contentRevision = 0;
    std::map<CaptureLibraryFilter, int> m_counts;
    bool m_isLoading = false;
    std::optional<std::string> m_operationTitle;
    std::function<void()> m_cancelOperation;
    std::optional<std::string> m_errorMessage;
    std::optional<std::string> m_statusMessage;
    std::optional<CaptureLibraryItem> m_renamingItem;
    QString m_renameText;
    foundation::ScheduledTask m_statusTask;
    foundation::ScheduledTask m_refreshTask;
    foundation::ScheduledTask m_searchTask;
    std::unordered_map<std::string, int> m_visibleIndices;
    std::function<void()> m_openWindow;
    bool m_pendingOpen = false;
    std::set<std::string> m_pendingTrash;

    // The refresh whose result may be applied; older ones are dropped when they come back.
    std::uint64_t m_refreshGeneration = 0;
    // A newer refresh cancels the scan still running; the model's end drops its result.
    foundation::CancellationSeries m_scans;
    foundation::Lifetime m_lifetime;
    std::unique_ptr<foundation::SerialQueue> m_scanQueue;
};

// Folds case and accents away so "cafe" finds "Café": canonical decomposition, combining marks
// dropped, case folded.
QString searchFolded(const QString& text);

}  // namespace library

template <>
struct foundation::json::EnumNames<library::CaptureLibraryFilter> {
    using Filter = library::CaptureLibraryFilter;
    static constexpr std::array cases{
        std::pair{Filter::all, "all"}, std::pair{Filter::screenshots, "screenshots"},
        std::pair{Filter::recordings, "recordings"}, std::pair{Filter::motion, "motion"},
        std::pair{Filter::gifs, "gifs"}};
};
