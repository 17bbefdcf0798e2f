#include "library/CaptureLibraryModel.h"

#include <algorithm>

#include <QPointer>

#include "foundation/Paths.h"
#include "foundation/SerialQueue.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/QtMainThreadPoster.h"

namespace library {

namespace {

bool matches(CaptureLibraryFilter filter, const CaptureLibraryItem& item, bool gif) {
    switch (filter) {
        case CaptureLibraryFilter::all:
            return true;
        case CaptureLibraryFilter::screenshots:
            return !item.isVideo && !gif;
        case CaptureLibraryFilter::recordings:
            return item.isVideo && !gif && !item.isMotion;
        case CaptureLibraryFilter::motion:
            return item.isMotion;
        case CaptureLibraryFilter::gifs:
            return gif;
    }
    return false;
}

}  // namespace

bool matches(CaptureLibraryFilter filter, const CaptureLibraryItem& item) {
    return matches(filter, item, item.pathExtension() == "gif");
}

QString searchFolded(const QString& text) {
    // Most names are plain ASCII, which has nothing to decompose.
    const bool ascii = std::ranges::all_of(text, [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) return text.toCaseFolded();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing ||
            c.category() == QChar::Mark_SpacingCombining || c.category() == QChar::Mark_Enclosing) {
            continue;
        }
        folded.append(c);
    }
    return folded.toCaseFolded();
}

CaptureLibraryModel::CaptureLibraryModel(const ScreenshotHistoryStore& history,
                                         foundation::Scheduler& scheduler,
                                         ActiveSessionSource activeSession, ScanFunction scan,
                                         QObject* parent)
    : QObject(parent),
      m_history(history),
      m_scheduler(scheduler),
      m_activeSession(std::move(activeSession)),
      m_scan(std::move(scan)),
      m_scanQueue(std::make_unique<foundation::SerialQueue>("library scan")) {}

CaptureLibraryModel::~CaptureLibraryModel() {
    m_statusTask.cancel();
    m_refreshTask.cancel();
    m_searchTask.cancel();
    m_scans.cancel();
    m_scanQueue.reset();  // joins a scan that is still running
}

void CaptureLibraryModel::setFilter(std::optional<CaptureLibraryFilter> filter) {
    const bool changed = filter != m_filter;
    m_filter = filter;
    if (changed) emit filterChanged();
    applyFilter();
}

void CaptureLibraryModel::setSearchText(const QString& text) {
    const bool changed = text != m_searchText;
    m_searchText = text;
    if (changed) emit searchTextChanged();
    scheduleSearch();
}

void CaptureLibraryModel::setSelection(std::set<std::string> selection) {
    if (selection == m_selection) return;
    m_selection = std::move(selection);
    emit selectionChanged();
}

void CaptureLibraryModel::setOperationTitle(std::optional<std::string> title) {
    const bool couldCancel = canCancelOperation();
    m_cancelOperation = {};
    if (title == m_operationTitle) {
        if (couldCancel) emit operationTitleChanged();
        return;
    }
    m_operationTitle = std::move(title);
    emit operationTitleChanged();
}

void CaptureLibraryModel::setOperationCancel(std::function<void()> cancel) {
    if (!m_operationTitle) return;
    m_cancelOperation = std::move(cancel);
    emit operationTitleChanged();
}

void CaptureLibraryModel::retitleOperation(std::string title) {
    if (!m_operationTitle || *m_operationTitle == title) return;
    m_operationTitle = std::move(title);
    emit operationTitleChanged();
}

void CaptureLibraryModel::cancelOperation() {
    // A copy: stopping the operation ends it, and its end clears the member.
    if (const std::function<void()> cancel = m_cancelOperation) cancel();
}

void CaptureLibraryModel::setErrorMessage(std::optional<std::string> message) {
    if (message == m_errorMessage) return;
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

void CaptureLibraryModel::setStatusMessage(std::optional<std::string> message) {
    if (message == m_statusMessage) return;
    m_statusMessage = std::move(message);
    emit statusMessageChanged();
}

void CaptureLibraryModel::setRenamingItem(std::optional<CaptureLibraryItem> item) {
    if (item == m_renamingItem) return;
    m_renamingItem = std::move(item);
    emit renamingItemChanged();
}

void CaptureLibraryModel::setRenameText(const QString& text) {
    if (text == m_renameText) return;
    m_renameText = text;
    emit renameTextChanged();
}

void CaptureLibraryModel::setLoading(bool loading) {
    if (loading == m_isLoading) return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void CaptureLibraryModel::refresh() {
    m_refreshTask.cancel();
    m_scans.cancel();

    std::vector<CaptureLibraryHistorySnapshot> snapshots;
    snapshots.reserve(m_history.items().size());
    for (const ScreenshotHistoryItem& row : m_history.items()) snapshots.emplace_back(row);
    std::optional<std::string> activePath;
    if (m_activeSession) {
        if (const auto folder = m_activeSession())
            activePath = foundation::standardized(*folder).string();
    }
    setLoading(true);

    const std::uint64_t generation = ++m_refreshGeneration;
    QPointer<CaptureLibraryModel> self(this);
    m_refreshTask = m_scheduler.schedule(
        kRefreshDelay, [self, generation, snapshots = std::move(snapshots), activePath]() mutable {
            if (self) self->startScan(generation, std::move(snapshots), std::move(activePath));
        });
}

void CaptureLibraryModel::startScan(std::uint64_t generation,
                                    std::vector<CaptureLibraryHistorySnapshot> snapshots,
                                    std::optional<std::string> activeSessionPath) {
    if (generation != m_refreshGeneration) return;
    foundation::runOffMain(
        {.queue = *m_scanQueue,
         .poster = platform::mainThreadPoster(),
         .receiver = m_lifetime.handle(),
         .token = m_scans.next()},
        [scan = m_scan, snapshots = std::move(snapshots), historyFolder = historyFolderURL(),
         activeSessionPath = std::move(activeSessionPath)](
            const foundation::CancellationToken& token) {
            return scan(snapshots, historyFolder, activeSessionPath, token.stopToken());
        },
        [this, generation](std::vector<CaptureLibraryItem> scanned) {
            applyScan(generation, std::move(scanned));
        });
}

void CaptureLibraryModel::applyScan(std::uint64_t generation,
                                    std::vector<CaptureLibraryItem> scanned) {
    if (generation != m_refreshGeneration) return;  // superseded: a newer refresh applies
    std::set<std::string> found;
    for (const auto& item : scanned) found.insert(item.id);
    std::erase_if(m_pendingTrash, [&](const std::string& id) { return !found.contains(id); });
    std::erase_if(scanned,
                  [&](const CaptureLibraryItem& item) { return m_pendingTrash.contains(item.id); });
    setItems(std::move(scanned));
    recount();
    applyFilter();
    setLoading(false);
}

void CaptureLibraryModel::setItems(std::vector<CaptureLibraryItem> items) {
    if (items == m_items) return;
    m_items = std::move(items);
    // A capture that has left the Library (trashed here or elsewhere, its file gone) is no
    // longer being renamed: its field went with its card, and a name typed for it has no row.
    if (m_renamingItem && std::ranges::none_of(m_items, [this](const CaptureLibraryItem& item) {
            return item.id == m_renamingItem->id;
        })) {
        setRenamingItem(std::nullopt);
    }
    m_itemFacts.clear();
    m_itemFacts.reserve(m_items.size());
    for (const auto& item : m_items) {
        m_itemFacts.push_back(
            {searchFolded(QString::fromStdString(item.name)),
             searchFolded(QString::fromStdString(item.fileURL.filename().string())),
             item.pathExtension() == "gif"});
    }
    emit itemsChanged();
}

void CaptureLibraryModel::recount() {
    std::map<CaptureLibraryFilter, int> counts;
    for (CaptureLibraryFilter filter : kAllCaptureLibraryFilters) {
        int count = 0;
        for (size_t i = 0; i < m_items.size(); ++i)
            count += matches(filter, m_items[i], m_itemFacts[i].isGif) ? 1 : 0;
        counts[filter] = count;
    }
    if (counts == m_counts) return;
    m_counts = std::move(counts);
    emit countsChanged();
}

void CaptureLibraryModel::applyFilter() {
    const QString query = searchFolded(m_searchText.trimmed());
    const CaptureLibraryFilter filter = m_filter.value_or(CaptureLibraryFilter::all);

    // Positions in items first: the items themselves are copied only when the list changed.
    std::vector<size_t> kept;
    kept.reserve(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i) {
        const ItemFacts& facts = m_itemFacts[i];
        if (!matches(filter, m_items[i], facts.isGif)) continue;
        if (!query.isEmpty() && !facts.name.contains(query) && !facts.fileName.contains(query))
            continue;
        kept.push_back(i);
    }
    std::ranges::stable_sort(kept, [this](size_t a, size_t b) {
        return CaptureLibraryItem::libraryOrder(m_items[a], m_items[b]);
    });

    const bool same = kept.size() == m_visibleItems.size() &&
                      std::ranges::equal(kept, m_visibleItems,
                                         [this](size_t index, const CaptureLibraryItem& visible) {
                                             return m_items[index] == visible;
                                         });
    if (!same) {
        m_visibleItems.clear();
        m_visibleItems.reserve(kept.size());
        for (size_t index : kept) m_visibleItems.push_back(m_items[index]);
        m_visibleIndices.clear();
        // Ids are unique (the history drops repeated ids on load); should two ever meet, the
        // first keeps the position.
        for (size_t i = 0; i < m_visibleItems.size(); ++i) {
            m_visibleIndices.try_emplace(m_visibleItems[i].id, static_cast<int>(i));
        }
        ++m_contentRevision;
        emit visibleItemsChanged();
        emit contentRevisionChanged();
    }

    std::set<std::string> selection = m_selection;
    std::erase_if(selection,
                  [this](const std::string& id) { return !m_visibleIndices.contains(id); });
    if (selection.empty() && !m_visibleItems.empty() && !m_picking) selection.insert(m_visibleItems.front().id);
    setSelection(std::move(selection));
}

void CaptureLibraryModel::scheduleSearch() {
    m_searchTask.cancel();
    QPointer<CaptureLibraryModel> self(this);
    m_searchTask = m_scheduler.schedule(kSearchDelay, [self] {
        if (self) self->applyFilter();
    });
}

void CaptureLibraryModel::showStatus(const std::string& text) {
    setStatusMessage(text);
    m_statusTask.cancel();
    QPointer<CaptureLibraryModel> self(this);
    m_statusTask = m_scheduler.schedule(kStatusDuration, [self] {
        if (self) self->setStatusMessage(std::nullopt);
    });
}

void CaptureLibraryModel::hideItems(const std::set<std::string>& ids) {
    if (ids.empty()) return;
    m_pendingTrash.insert(ids.begin(), ids.end());
    std::vector<CaptureLibraryItem> items = m_items;
    std::erase_if(items, [&](const CaptureLibraryItem& item) { return ids.contains(item.id); });
    m_hidingItems = true;
    setItems(std::move(items));
    recount();
    applyFilter();
    m_hidingItems = false;
}

void CaptureLibraryModel::unhideItems(const std::set<std::string>& ids) {
    for (const auto& id : ids) m_pendingTrash.erase(id);
}

void CaptureLibraryModel::setOpenWindow(std::function<void()> openWindow) {
    m_openWindow = std::move(openWindow);
    if (!m_pendingOpen) return;
    m_pendingOpen = false;
    QPointer<CaptureLibraryModel> self(this);
    m_scheduler.schedule(0, [self] {
        if (self) self->openLibrary();
    });
}

void CaptureLibraryModel::openLibrary() {
    if (m_openWindow)
        m_openWindow();  // the opener also raises the window and the application
    else
        m_pendingOpen = true;
}

std::optional<int> CaptureLibraryModel::position(const std::string& id) const {
    const auto found = m_visibleIndices.find(id);
    if (found == m_visibleIndices.end()) return std::nullopt;
    return found->second;
}

std::vector<CaptureLibraryItem> CaptureLibraryModel::selectedItems() const {
    std::vector<int> positions;
    for (const auto& id : m_selection) {
        if (const auto p = position(id)) positions.push_back(*p);
    }
    std::ranges::sort(positions);
    std::vector<CaptureLibraryItem> items;
    items.reserve(positions.size());
    for (int p : positions) items.push_back(m_visibleItems[static_cast<size_t>(p)]);
    return items;
}

void CaptureLibraryModel::select(const std::string& id, bool extending, bool toggling) {
    const auto target = position(id);
    if (!target) return;
    if (extending && m_selectionAnchor) {
        if (const auto anchor = position(*m_selectionAnchor)) {
            std::set<std::string> range;
            for (int p = std::min(*anchor, *target); p <= std::max(*anchor, *target); ++p) {
                range.insert(m_visibleItems[static_cast<size_t>(p)].id);
            }
            setSelection(std::move(range));
            return;
        }
    }
    if (toggling) {
        std::set<std::string> selection = m_selection;
        if (selection.contains(id)) {
            if (selection.size() >= 2) selection.erase(id);
        } else {
            selection.insert(id);
        }
        setSelection(std::move(selection));
        m_selectionAnchor = id;
        return;
    }
    setSelection({id});
    m_selectionAnchor = id;
}

void CaptureLibraryModel::moveSelection(int offset, bool extending) {
    if (m_visibleItems.empty()) return;
    std::vector<int> positions;
    for (const auto& id : m_selection) {
        if (const auto p = position(id)) positions.push_back(*p);
    }
    const int count = static_cast<int>(m_visibleItems.size());
    int target = 0;
    if (offset < 0)
        target = positions.empty() ? count - 1 : *std::ranges::min_element(positions) + offset;
    else
        target = positions.empty() ? 0 : *std::ranges::max_element(positions) + offset;
    target = std::clamp(target, 0, count - 1);
    select(m_visibleItems[static_cast<size_t>(target)].id, extending, false);
}

void CaptureLibraryModel::selectAll() {
    std::set<std::string> all;
    for (const auto& item : m_visibleItems) all.insert(item.id);
    setSelection(std::move(all));
}

bool CaptureLibraryModel::collapseSelection() {
    if (m_selection.size() < 2) return false;
    if (m_selectionAnchor && m_selection.contains(*m_selectionAnchor)) {
        setSelection({*m_selectionAnchor});
        return true;
    }
    const auto selected = selectedItems();
    if (!selected.empty()) setSelection({selected.front().id});
    return true;
}

}  // namespace library
