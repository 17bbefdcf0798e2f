#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <Qt>

#include "annotation/editor/LiveTextRecognition.h"
#include "foundation/BackgroundTask.h"
#include "foundation/SerialQueue.h"

namespace platform {
class Pasteboard;
}

namespace annotation {

// What Live Text uses from the rest of the program.
struct LiveTextServices {
    // Reads the lines of a picture file in reading order; blocks (runs on `readQueue`). It
    // should give up soon once the token is cancelled: the window that asked has closed.
    // Nothing given: every picture has no text.
    std::function<std::vector<LiveTextLine>(const std::filesystem::path&,
                                            const foundation::CancellationToken&)>
        readLines;
    // Where the reads run: a queue that outlives every window, so that closing one never waits
    // for a read to end, and everything `readLines` uses outlives the queue. Nothing given: a
    // queue of the model's own, whose destructor waits for the read in flight.
    foundation::SerialQueue* readQueue = nullptr;
    // The clipboard; without it nothing is copied.
    platform::Pasteboard* pasteboard = nullptr;
    // The text of pieces laid out in reading order (the text capture's rules: rows, blocks,
    // columns). Nothing given: the pieces' texts, trimmed, one per line, in the order given.
    std::function<std::string(const std::vector<std::pair<std::string, QRectF>>&)> readingOrderText;
    // Tells the user how many lines were copied ("Copied 3 lines").
    std::function<void(const std::string& copied)> showCopied;
    // Opens a URL in the program the desktop picks; only ever given http, https, mailto and
    // tel URLs.
    std::function<void(const std::string& url)> openURL;
};

// Live Text of one editor window: whether it is on, the recognised lines of the picture shown,
// the lines picked with the pointer and the band being dragged. Recognition runs off the main
// thread; the lines of the last 8 pictures read stay in a cache shared by every window.
// Coordinates are pixels of the picture, top-left origin. Main thread only.
class ScreenshotLiveText : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t kLineCacheLimit = 8;

    explicit ScreenshotLiveText(LiveTextServices services, foundation::MainThreadPoster& poster,
                                QObject* parent = nullptr);
    ~ScreenshotLiveText() override;

    bool isActive() const { return m_isActive; }
    // Turns it on; the editor model does so before the first read.
    void activate();
    bool isReading() const { return m_isReading; }
    // The lines of the picture as far as they can be read: text under a redaction is neither
    // shown, picked nor copied.
    const std::vector<LiveTextLine>& lines() const { return m_lines; }
    // The area of the picture that marks hide (blur, pixelate, bars), in picture pixels; the
    // editor model keeps it current as marks change.
    void setHiddenArea(const QPainterPath& hidden);
    const std::set<int>& selection() const { return m_selection; }
    const std::optional<QRectF>& band() const { return m_band; }
    const std::optional<std::filesystem::path>& imageURL() const { return m_imageURL; }

    // Shows the lines of `url`, from the cache or by reading it; nothing while off or when the
    // lines of `url` are shown or on their way.
    void read(const std::optional<std::filesystem::path>& url);
    // Off, forgetting everything but the cache; a read in flight only fills the cache.
    void reset();
    // The line under `point` with `slop` pixels to spare: the smallest, the first of equals.
    const LiveTextLine* lineAt(QPointF point, double slop) const;
    // A press: plain picks the line under it (or nothing), Shift adds, Ctrl adds or removes.
    void beginPress(QPointF point, Qt::KeyboardModifiers modifiers, double slop);
    // The band from the press to `point` picks what it touches, plus what the press kept.
    void dragPress(QPointF point);
    // The drag ended.
    void endPress();
    void selectAll();
    // The picked lines in reading order; "" when none.
    std::string selectedText() const;
    // Copies the picked lines and says so; false (and nothing done) when there is no text.
    bool copySelection();
    void copyAll();
    // Opens a link in another program, when it is one of the schemes allowed.
    void openLink(const LiveTextLink& link) const;
    // Puts the link's text as it stands in the line on the clipboard, without a notice.
    void copyLink(const LiveTextLink& link) const;

    // The cache shared by every window: the lines of `url` when held.
    static std::optional<std::vector<LiveTextLine>> cachedLines(const std::filesystem::path& url);

signals:
    void isActiveChanged();
    void isReadingChanged();
    void linesChanged();
    void selectionChanged();
    void bandChanged();

private:
    struct Press {
        QPointF anchor;
        std::set<int> base;
        std::optional<int> line;
        bool toggles = false;
    };

    void setReading(bool reading);
    // The lines read from the picture; `m_lines` is what the hidden area leaves of them.
    void setLines(std::vector<LiveTextLine> lines);
    void publishLines();
    void setSelection(std::set<int> selection);
    void setBand(std::optional<QRectF> band);
    std::string readingOrderText(const std::vector<const LiveTextLine*>& lines) const;
    bool copy(const std::string& text);
    static void storeInCache(const std::filesystem::path& url, std::vector<LiveTextLine> lines);

    LiveTextServices m_services;
    foundation::MainThreadPoster& m_poster;
    bool m_isActive = false;
    bool m_isReading = false;
    std::vector<LiveTextLine> m_readLines;
    std::vector<LiveTextLine> m_lines;
    QPainterPath m_hidden;
    std::set<int> m_selection;
    std::optional<QRectF> m_band;
    std::optional<std::filesystem::path> m_imageURL;
    // Raised by every read and reset: a result answers only the read that started it.
    std::uint64_t m_readGeneration = 0;
    std::optional<Press> m_press;
    // Shared by every read, cancelled on destruction: the reads in flight stop early and fill
    // no cache.
    foundation::CancellationToken m_closing;
    // Made only when the services give no queue. Last: its destructor finishes a running read
    // before anything above goes.
    std::unique_ptr<foundation::SerialQueue> m_ownReadQueue;
};

}  // namespace annotation
