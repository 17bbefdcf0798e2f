#include "ui/SymbolIcons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include <QByteArray>
#include <QHash>
#include <QFile>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

// Outside any namespace, as Qt's resource initialiser requires. Keeps the linker from dropping
// the compiled resources of this static library.
static void initSymbolResources() {
    Q_INIT_RESOURCE(icons);
}

namespace ui {

namespace {

struct SymbolEntry {
    std::string_view name;  // the design's symbol name
    std::string_view file;  // drawing under :/icons, without ".svg"
};

// One row per symbol; sorted by name for reading, looked up linearly. Drawings under "drawn/"
// are the program's own, in the outline set's grid and stroke.
constexpr std::array kSymbols{
    SymbolEntry{"1.circle", "outline/circle-number-1"},
    SymbolEntry{"angle", "drawn/angle"},
    SymbolEntry{"app", "drawn/app"},
    SymbolEntry{"aqi.medium", "drawn/haze"},
    SymbolEntry{"arrow.clockwise", "outline/refresh"},
    SymbolEntry{"arrow.counterclockwise", "outline/rotate"},
    SymbolEntry{"arrow.counterclockwise.square", "outline/square-rounded-arrow-left"},
    SymbolEntry{"arrow.down", "outline/arrow-down"},
    SymbolEntry{"arrow.down.circle", "outline/circle-arrow-down"},
    SymbolEntry{"arrow.down.doc", "outline/file-download"},
    SymbolEntry{"arrow.down.doc.fill", "filled/file-download"},
    SymbolEntry{"arrow.down.right", "drawn/arrow-down-right"},
    SymbolEntry{"arrow.down.right.and.arrow.up.left", "outline/arrows-diagonal-minimize"},
    SymbolEntry{"arrow.down.to.line", "outline/arrow-bar-to-down"},
    SymbolEntry{"arrow.left.and.right", "outline/arrows-horizontal"},
    SymbolEntry{"arrow.right", "outline/arrow-right"},
    SymbolEntry{"arrow.right.and.line.vertical.and.arrow.left", "outline/arrows-join-2"},
    SymbolEntry{"arrow.up", "outline/arrow-up"},
    SymbolEntry{"arrow.up.and.down", "outline/arrows-vertical"},
    SymbolEntry{"arrow.up.and.down.slash", "outline/mouse-off"},
    SymbolEntry{"arrow.up.circle", "outline/circle-arrow-up"},
    SymbolEntry{"arrow.up.left.and.arrow.down.right", "outline/arrows-diagonal"},
    SymbolEntry{"arrow.up.right", "outline/arrow-up-right"},
    SymbolEntry{"arrow.up.right.square", "outline/external-link"},
    SymbolEntry{"arrow.uturn.backward", "outline/arrow-back-up"},
    SymbolEntry{"arrow.uturn.forward", "outline/arrow-forward-up"},
    SymbolEntry{"aspectratio", "outline/aspect-ratio"},
    SymbolEntry{"backward.end.fill", "filled/player-skip-back"},
    SymbolEntry{"bolt.fill", "filled/bolt"},
    SymbolEntry{"camera.viewfinder", "outline/capture"},
    SymbolEntry{"captions.bubble", "outline/badge-cc"},
    SymbolEntry{"captions.bubble.fill", "filled/badge-cc"},
    SymbolEntry{"captions.language", "drawn/captions-language"},
    SymbolEntry{"character.cursor.ibeam", "outline/cursor-text"},
    SymbolEntry{"checkerboard.rectangle", "outline/grid-pattern"},
    SymbolEntry{"checkmark", "outline/check"},
    SymbolEntry{"checkmark.circle", "outline/circle-check"},
    SymbolEntry{"checkmark.circle.fill", "filled/circle-check"},
    SymbolEntry{"checkmark.seal", "outline/rosette-discount-check"},
    SymbolEntry{"checkmark.seal.fill", "drawn/checkmark-seal-fill"},
    SymbolEntry{"chevron.down", "outline/chevron-down"},
    SymbolEntry{"chevron.left", "outline/chevron-left"},
    SymbolEntry{"chevron.right", "outline/chevron-right"},
    SymbolEntry{"chevron.up", "outline/chevron-up"},
    SymbolEntry{"chevron.up.chevron.down", "outline/selector"},
    SymbolEntry{"circle", "outline/circle"},
    SymbolEntry{"circle.dashed", "drawn/circle-dashed"},
    SymbolEntry{"circle.grid.3x3.fill", "drawn/circle-grid-3x3-fill"},
    SymbolEntry{"circle.lefthalf.filled", "outline/circle-half"},
    SymbolEntry{"clock", "outline/clock"},
    SymbolEntry{"creditcard", "outline/credit-card"},
    SymbolEntry{"crop", "outline/crop"},
    SymbolEntry{"cube", "outline/cube"},
    SymbolEntry{"cup.and.saucer.fill", "outline/coffee"},
    SymbolEntry{"cursorarrow", "outline/pointer"},
    SymbolEntry{"cursorarrow.click.2", "outline/click"},
    SymbolEntry{"cursorarrow.motionlines", "outline/pointer"},
    SymbolEntry{"desktopcomputer", "outline/device-desktop"},
    SymbolEntry{"dice", "outline/dice"},
    SymbolEntry{"display", "outline/device-desktop"},
    SymbolEntry{"doc.on.doc", "outline/copy"},
    SymbolEntry{"dollarsign", "outline/currency-dollar"},
    SymbolEntry{"drop", "outline/droplet"},
    SymbolEntry{"drop.halffull", "drawn/drop-half-full"},
    SymbolEntry{"ellipsis", "outline/dots"},
    SymbolEntry{"ellipsis.circle", "drawn/ellipsis-circle"},
    SymbolEntry{"envelope", "outline/mail"},
    SymbolEntry{"exclamationmark.triangle", "outline/alert-triangle"},
    SymbolEntry{"exclamationmark.triangle.fill", "filled/alert-triangle"},
    SymbolEntry{"eye", "outline/eye"},
    SymbolEntry{"eye.slash", "outline/eye-off"},
    SymbolEntry{"film", "outline/movie"},
    SymbolEntry{"film.fill", "filled/movie"},
    SymbolEntry{"film.stack", "outline/slideshow"},
    SymbolEntry{"folder", "outline/folder"},
    SymbolEntry{"forward.end.fill", "filled/player-skip-forward"},
    SymbolEntry{"gauge.with.dots.needle.67percent", "outline/gauge"},
    SymbolEntry{"gearshape", "outline/settings"},
    SymbolEntry{"globe", "outline/world"},
    SymbolEntry{"hand.point.up.left", "outline/hand-finger"},
    SymbolEntry{"heart", "outline/heart"},
    SymbolEntry{"heart.fill", "filled/heart"},
    SymbolEntry{"highlighter", "outline/highlight"},
    SymbolEntry{"hourglass", "outline/hourglass"},
    SymbolEntry{"house", "outline/home"},
    SymbolEntry{"info.circle", "outline/info-circle"},
    SymbolEntry{"internaldrive", "outline/server"},
    SymbolEntry{"key", "outline/key"},
    SymbolEntry{"keyboard", "outline/keyboard"},
    SymbolEntry{"light.max", "outline/sun-high"},
    SymbolEntry{"lightbulb", "outline/bulb"},
    SymbolEntry{"line.diagonal", "outline/line"},
    SymbolEntry{"link", "outline/link"},
    SymbolEntry{"list.number", "outline/list-numbers"},
    SymbolEntry{"lock.open", "outline/lock-open"},
    SymbolEntry{"lock.shield", "outline/shield-lock"},
    SymbolEntry{"macbook", "drawn/laptop"},
    SymbolEntry{"macwindow", "outline/app-window"},
    SymbolEntry{"magnifyingglass", "outline/search"},
    SymbolEntry{"menubar.arrow.up.rectangle", "outline/layout-navbar"},
    SymbolEntry{"mic", "outline/microphone"},
    SymbolEntry{"mic.fill", "filled/microphone"},
    SymbolEntry{"mic.slash", "outline/microphone-off"},
    SymbolEntry{"minus", "outline/minus"},
    SymbolEntry{"minus.magnifyingglass", "outline/zoom-out"},
    SymbolEntry{"music.note", "outline/music"},
    SymbolEntry{"music.note.list", "outline/playlist"},
    SymbolEntry{"network", "outline/network"},
    SymbolEntry{"nosign", "outline/ban"},
    SymbolEntry{"paintpalette", "outline/palette"},
    SymbolEntry{"pause.fill", "filled/player-pause"},
    SymbolEntry{"pencil", "outline/pencil"},
    SymbolEntry{"pencil.and.scribble", "outline/scribble"},
    SymbolEntry{"pencil.tip", "outline/pencil"},
    SymbolEntry{"person.crop.circle", "outline/user-circle"},
    SymbolEntry{"person.crop.rectangle", "outline/user-square"},
    SymbolEntry{"person.fill", "filled/user"},
    SymbolEntry{"phone", "outline/phone"},
    SymbolEntry{"photo", "outline/photo"},
    SymbolEntry{"photo.artframe", "outline/frame"},
    SymbolEntry{"photo.badge.exclamationmark", "outline/photo"},
    SymbolEntry{"photo.badge.plus", "outline/photo-plus"},
    SymbolEntry{"photo.on.rectangle", "outline/photo"},
    SymbolEntry{"photo.stack", "outline/library-photo"},
    SymbolEntry{"play.fill", "filled/player-play"},
    SymbolEntry{"plus", "outline/plus"},
    SymbolEntry{"plus.circle.fill", "drawn/plus-circle-fill"},
    SymbolEntry{"plus.magnifyingglass", "outline/zoom-in"},
    SymbolEntry{"plus.square.on.square", "outline/copy-plus"},
    SymbolEntry{"plus.viewfinder", "outline/zoom-in-area"},
    SymbolEntry{"power", "outline/power"},
    SymbolEntry{"record.circle", "outline/player-record"},
    SymbolEntry{"record.circle.fill", "filled/player-record"},
    SymbolEntry{"rectangle", "outline/square"},
    SymbolEntry{"rectangle.dashed", "outline/square-dashed"},
    SymbolEntry{"rectangle.expand.vertical", "outline/arrow-autofit-height"},
    SymbolEntry{"rectangle.fill", "filled/square"},
    SymbolEntry{"return", "outline/corner-down-left"},
    SymbolEntry{"ruler", "outline/ruler"},
    SymbolEntry{"scissors", "outline/scissors"},
    SymbolEntry{"scope", "outline/focus-2"},
    SymbolEntry{"scribble.variable", "outline/scribble"},
    SymbolEntry{"selection.pin.in.out", "outline/brackets-contain"},
    SymbolEntry{"shadow", "drawn/shadow"},
    SymbolEntry{"shuffle", "outline/arrows-shuffle"},
    SymbolEntry{"sidebar.right", "drawn/sidebar-right"},
    SymbolEntry{"slider.horizontal.3", "outline/adjustments-horizontal"},
    SymbolEntry{"sparkles", "outline/sparkles"},
    SymbolEntry{"sparkles.rectangle.stack", "outline/sparkles"},
    SymbolEntry{"speaker.slash", "outline/volume-off"},
    SymbolEntry{"speaker.wave.2", "outline/volume"},
    SymbolEntry{"speaker.wave.2.fill", "outline/volume"},
    SymbolEntry{"speedometer", "outline/gauge"},
    SymbolEntry{"square.and.arrow.down", "outline/download"},
    SymbolEntry{"square.and.arrow.up", "outline/upload"},
    SymbolEntry{"square.dashed", "outline/square-dashed"},
    SymbolEntry{"square.dashed.inset.filled", "outline/square-dashed"},
    SymbolEntry{"square.grid.2x2", "outline/layout-grid"},
    SymbolEntry{"square.stack.3d.down.right", "outline/stack-front"},
    SymbolEntry{"square.stack.3d.up", "outline/stack-2"},
    SymbolEntry{"star", "outline/star"},
    SymbolEntry{"star.fill", "filled/star"},
    SymbolEntry{"star.slash", "outline/star-off"},
    SymbolEntry{"stop.circle", "outline/player-stop"},
    SymbolEntry{"stop.fill", "filled/player-stop"},
    SymbolEntry{"sun.max.fill", "filled/sun"},
    SymbolEntry{"text.aligncenter", "outline/align-center"},
    SymbolEntry{"text.alignleft", "outline/align-left"},
    SymbolEntry{"text.alignright", "outline/align-right"},
    SymbolEntry{"text.bubble", "outline/message"},
    SymbolEntry{"text.justify.leading", "outline/align-left-justified"},
    SymbolEntry{"text.viewfinder", "outline/text-scan-2"},
    SymbolEntry{"textformat", "outline/typography"},
    SymbolEntry{"timer", "outline/stopwatch"},
    SymbolEntry{"trash", "outline/trash"},
    SymbolEntry{"video", "outline/video"},
    SymbolEntry{"video.fill", "filled/video"},
    SymbolEntry{"video.slash", "outline/video-off"},
    SymbolEntry{"wand.and.stars", "outline/wand"},
    SymbolEntry{"waveform", "outline/wave-sine"},
    SymbolEntry{"waveform.badge.minus", "outline/wave-square"},
    SymbolEntry{"waveform.badge.plus", "outline/music-plus"},
    SymbolEntry{"web.camera", "outline/device-computer-camera"},
    SymbolEntry{"wind", "outline/wind"},
    SymbolEntry{"xmark", "outline/x"},
    SymbolEntry{"xmark.circle", "outline/circle-x"},
    SymbolEntry{"xmark.circle.fill", "filled/circle-x"},
};

const SymbolEntry* findSymbol(std::string_view name) {
    for (const SymbolEntry& entry : kSymbols) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

QByteArray loadDrawing(std::string_view file) {
    static const bool initialised = (initSymbolResources(), true);
    (void)initialised;
    thread_local QHash<QString, QByteArray> cache;
    const QString key = QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size()));
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QFile source(QStringLiteral(":/icons/") + key + QStringLiteral(".svg"));
    QByteArray bytes;
    if (source.open(QIODevice::ReadOnly))
        bytes = source.readAll();
    cache.insert(key, bytes);
    return bytes;
}

// The drawing with its colour and stroke width filled in. Opacity is applied by the painter, so
// the colour written here is opaque.
QByteArray tintedDrawing(std::string_view file, const QColor& color, double strokeWidth) {
    QByteArray bytes = loadDrawing(file);
    if (bytes.isEmpty())
        return bytes;
    bytes.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    bytes.replace("stroke-width=\"2\"",
                  "stroke-width=\"" + QByteArray::number(strokeWidth, 'f', 2) + "\"");
    return bytes;
}

// The drawing parsed once per colour and stroke width: parsing is most of what drawing a
// symbol costs, and a grid of cards draws the same few symbols over and over. One cache per
// thread, as a parsed drawing is not shared between threads; nothing when it doesn't parse.
QSvgRenderer* parsedDrawing(std::string_view file, const QColor& color, double strokeWidth) {
    thread_local std::unordered_map<std::string, std::unique_ptr<QSvgRenderer>> parsed;
    std::string key(file);
    key += '|';
    key += color.name(QColor::HexRgb).toStdString();
    key += '|';
    key += std::to_string(std::lround(strokeWidth * 100));
    if (const auto found = parsed.find(key); found != parsed.end())
        return found->second.get();
    // Symbols come in a few dozen colours; a cache that somehow grew past that starts over.
    if (parsed.size() >= 512)
        parsed.clear();
    auto renderer = std::make_unique<QSvgRenderer>(tintedDrawing(file, color, strokeWidth));
    if (!renderer->isValid())
        renderer.reset();
    return parsed.emplace(std::move(key), std::move(renderer)).first->second.get();
}

}  // namespace

bool hasSymbol(std::string_view name) {
    return findSymbol(name) != nullptr;
}

std::vector<std::string_view> allSymbolNames() {
    std::vector<std::string_view> names;
    names.reserve(kSymbols.size());
    for (const SymbolEntry& entry : kSymbols) names.push_back(entry.name);
    return names;
}

bool paintSymbol(QPainter& painter, std::string_view name, const QRectF& rect, const QColor& color,
                 double strokeWidth) {
    const SymbolEntry* entry = findSymbol(name);
    if (!entry)
        return false;
    QSvgRenderer* renderer = parsedDrawing(entry->file, color, strokeWidth);
    if (!renderer)
        return false;
    const double side = std::min(rect.width(), rect.height());
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setOpacity(painter.opacity() * color.alphaF());
    renderer->render(&painter, target);
    painter.restore();
    return true;
}

QPixmap symbolPixmap(std::string_view name, const QSize& logicalSize, const QColor& color,
                     double devicePixelRatio, double strokeWidth) {
    if (!hasSymbol(name) || logicalSize.isEmpty())
        return {};
    QPixmap pixmap(logicalSize * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, name, QRectF(QPointF(0, 0), QSizeF(logicalSize)), color, strokeWidth);
    return pixmap;
}

}  // namespace ui
