#include "annotation/editor/ScreenshotLiveText.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QPointer>
#include <QStringList>

#include "platform/Pasteboard.h"

namespace annotation {

namespace fs = std::filesystem;

namespace {

// The lines of recently read pictures, oldest first; main thread only.
struct LineCache {
    std::map<fs::path, std::vector<LiveTextLine>> lines;
    std::vector<fs::path> order;
};

LineCache& lineCache() {
    static LineCache cache;
    return cache;
}

// Reads answer while the process lives: their lines go to the cache even when the window
// that asked has turned Live Text off since (a closed window cancels its reads).
foundation::Lifetime& cacheLifetime() {
    static foundation::Lifetime lifetime;
    return lifetime;
}

// A point on the left or top edge is inside, one on the right or bottom edge outside.
bool holds(const QRectF& rect, QPointF point) {
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

// Shared area, or a band of no width or height lying across the rectangle.
bool touches(const QRectF& rect, const QRectF& band) {
    return band.left() < rect.right() && band.right() > rect.left() && band.top() < rect.bottom() &&
           band.bottom() > rect.top();
}

}  // namespace

ScreenshotLiveText::ScreenshotLiveText(LiveTextServices services,
                                       foundation::MainThreadPoster& poster, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_poster(poster) {
    if (!m_services.readQueue) {
        m_ownReadQueue = std::make_unique<foundation::SerialQueue>("annotation.editor.live-text");
    }
}

ScreenshotLiveText::~ScreenshotLiveText() {
    // A closing window waits for nothing: the read in flight is told to stop.
    m_closing.cancel();
}

void ScreenshotLiveText::activate() {
    if (m_isActive) return;
    m_isActive = true;
    emit isActiveChanged();
}

void ScreenshotLiveText::read(const std::optional<fs::path>& url) {
    if (!m_isActive || url == m_imageURL) return;
    m_imageURL = url;
    const std::uint64_t generation = ++m_readGeneration;
    setSelection({});
    setBand(std::nullopt);
    if (!url) {
        setLines({});
        setReading(false);
        return;
    }
    if (auto cached = cachedLines(*url)) {
        setLines(std::move(*cached));
        setReading(false);
        return;
    }
    setLines({});
    setReading(true);
    auto readLines = m_services.readLines;
    foundation::SerialQueue& queue = m_services.readQueue ? *m_services.readQueue : *m_ownReadQueue;
    foundation::runOffMain(
        foundation::BackgroundTask{queue, m_poster, cacheLifetime().handle(), m_closing},
        [readLines, url = *url](const foundation::CancellationToken& token) {
            return readLines ? readLines(url, token) : std::vector<LiveTextLine>{};
        },
        [self = QPointer(this), url = *url, generation](std::vector<LiveTextLine> lines) {
            storeInCache(url, lines);
            if (!self || self->m_readGeneration != generation || self->m_imageURL != url) return;
            self->setLines(std::move(lines));
            self->setReading(false);
        });
}

void ScreenshotLiveText::reset() {
    if (m_isActive) {
        m_isActive = false;
        emit isActiveChanged();
    }
    ++m_readGeneration;
    setReading(false);
    m_imageURL.reset();
    setLines({});
    setSelection({});
    setBand(std::nullopt);
    m_press.reset();
}

const LiveTextLine* ScreenshotLiveText::lineAt(QPointF point, double slop) const {
    if (!std::isfinite(point.x()) || !std::isfinite(point.y())) return nullptr;
    if (!std::isfinite(slop)) slop = 0;
    const LiveTextLine* best = nullptr;
    double bestArea = 0;
    for (const LiveTextLine& line : m_lines) {
        if (!holds(line.rect.adjusted(-slop, -slop, slop, slop), point)) continue;
        const double area = line.rect.width() * line.rect.height();
        if (!best || area < bestArea) {
            best = &line;
            bestArea = area;
        }
    }
    return best;
}

void ScreenshotLiveText::beginPress(QPointF point, Qt::KeyboardModifiers modifiers, double slop) {
    const LiveTextLine* hit = lineAt(point, slop);
    const bool toggles = modifiers.testFlag(Qt::ControlModifier);
    const bool extends = toggles || modifiers.testFlag(Qt::ShiftModifier);
    std::set<int> base = extends ? m_selection : std::set<int>{};
    m_press = Press{point, base, hit ? std::optional(hit->id) : std::nullopt, toggles};
    setBand(std::nullopt);
    if (hit) {
        if (toggles && base.contains(hit->id)) {
            base.erase(hit->id);
        } else {
            base.insert(hit->id);
        }
    }
    setSelection(std::move(base));
}

void ScreenshotLiveText::dragPress(QPointF point) {
    if (!m_press || !std::isfinite(point.x()) || !std::isfinite(point.y())) return;
    const QRectF band = QRectF(m_press->anchor, point).normalized();
    setBand(band);
    std::set<int> selection = m_press->base;
    for (const LiveTextLine& line : m_lines) {
        if (touches(line.rect, band)) selection.insert(line.id);
    }
    setSelection(std::move(selection));
}

void ScreenshotLiveText::endPress() {
    m_press.reset();
    setBand(std::nullopt);
}

void ScreenshotLiveText::selectAll() {
    std::set<int> all;
    for (const LiveTextLine& line : m_lines) all.insert(line.id);
    setSelection(std::move(all));
}

std::string ScreenshotLiveText::selectedText() const {
    std::vector<const LiveTextLine*> picked;
    for (const LiveTextLine& line : m_lines) {
        if (m_selection.contains(line.id)) picked.push_back(&line);
    }
    return readingOrderText(picked);
}

bool ScreenshotLiveText::copySelection() { return copy(selectedText()); }

void ScreenshotLiveText::copyAll() {
    std::vector<const LiveTextLine*> all;
    for (const LiveTextLine& line : m_lines) all.push_back(&line);
    copy(readingOrderText(all));
}

void ScreenshotLiveText::openLink(const LiveTextLink& link) const {
    if (m_services.openURL && isOpenableLink(link.url)) m_services.openURL(link.url);
}

void ScreenshotLiveText::copyLink(const LiveTextLink& link) const {
    if (m_services.pasteboard) m_services.pasteboard->writeText(link.text);
}

std::optional<std::vector<LiveTextLine>> ScreenshotLiveText::cachedLines(const fs::path& url) {
    const LineCache& cache = lineCache();
    const auto found = cache.lines.find(url);
    if (found == cache.lines.end()) return std::nullopt;
    return found->second;
}

void ScreenshotLiveText::storeInCache(const fs::path& url, std::vector<LiveTextLine> lines) {
    LineCache& cache = lineCache();
    cache.lines[url] = std::move(lines);
    std::erase(cache.order, url);
    cache.order.push_back(url);
    while (cache.order.size() > kLineCacheLimit) {
        cache.lines.erase(cache.order.front());
        cache.order.erase(cache.order.begin());
    }
}

void ScreenshotLiveText::setReading(bool reading) {
    if (m_isReading == reading) return;
    m_isReading = reading;
    emit isReadingChanged();
}

void ScreenshotLiveText::setHiddenArea(const QPainterPath& hidden) {
    if (m_hidden == hidden) return;
    m_hidden = hidden;
    publishLines();
}

void ScreenshotLiveText::setLines(std::vector<LiveTextLine> lines) {
    m_readLines = std::move(lines);
    publishLines();
}

void ScreenshotLiveText::publishLines() {
    std::vector<LiveTextLine> visible;
    for (const LiveTextLine& line : m_readLines) {
        if (auto part = uncoveredPart(line, m_hidden)) visible.push_back(std::move(*part));
    }
    if (m_lines == visible) return;
    m_lines = std::move(visible);
    // A line that went under a mark is no longer picked.
    std::set<int> selection;
    for (const LiveTextLine& line : m_lines) {
        if (m_selection.contains(line.id)) selection.insert(line.id);
    }
    emit linesChanged();
    setSelection(std::move(selection));
}

void ScreenshotLiveText::setSelection(std::set<int> selection) {
    if (m_selection == selection) return;
    m_selection = std::move(selection);
    emit selectionChanged();
}

void ScreenshotLiveText::setBand(std::optional<QRectF> band) {
    if (m_band == band) return;
    m_band = band;
    emit bandChanged();
}

std::string ScreenshotLiveText::readingOrderText(const std::vector<const LiveTextLine*>& lines) const {
    std::vector<std::pair<std::string, QRectF>> fragments;
    for (const LiveTextLine* line : lines) fragments.emplace_back(line->text, line->rect);
    if (m_services.readingOrderText) return m_services.readingOrderText(fragments);
    QStringList texts;
    for (const auto& [text, rect] : fragments) {
        const QString trimmed = QString::fromStdString(text).trimmed();
        if (!trimmed.isEmpty()) texts.push_back(trimmed);
    }
    return texts.join(QLatin1Char('\n')).toStdString();
}

bool ScreenshotLiveText::copy(const std::string& text) {
    if (text.empty()) return false;
    if (m_services.pasteboard) m_services.pasteboard->writeText(text);
    if (m_services.showCopied) m_services.showCopied(text);
    return true;
}

}  // namespace annotation
