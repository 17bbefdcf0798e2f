// Smart redaction in the editor model: one scan at a time, covers as ordinary marks.

#include <algorithm>
#include <numbers>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/RedactedArea.h"
#include "annotation/editor/SmartRedactionDetector.h"

namespace annotation {

namespace fs = std::filesystem;

void AnnotationEditorModel::setSmartRedactionCover(SmartRedactionCover cover) {
    assign(m_smartRedactionCover, cover, EditorProperty::smartRedactionCover);
    saveCover(m_services.defaults, cover);
}

void AnnotationEditorModel::startSmartRedactionScan() {
    if (m_isSmartRedacting) return;
    const std::optional<fs::path> file = m_baseImageURL ? m_baseImageURL : m_sourceURL;
    if (!file) return;
    const std::optional<fs::path> source = m_sourceURL;
    assign(m_isSmartRedacting, true, EditorProperty::isSmartRedacting);
    const foundation::CancellationToken token = m_smartRedactionScans.next();
    SensitiveRegionDetector detect = m_services.detectSensitiveRegions;
    foundation::runOffMain(
        foundation::BackgroundTask{m_scanQueue, m_services.poster, m_lifetime.handle(), token},
        [detect, file = *file](const foundation::CancellationToken& token) {
            return detect ? detect(file, token) : std::vector<SmartRedactionRegion>{};
        },
        [this, file = *file, source](std::vector<SmartRedactionRegion> regions) {
            // Only the newest scan gets here: a later scan or a cancel cancels this token.
            assign(m_isSmartRedacting, false, EditorProperty::isSmartRedacting);
            if (m_sourceURL != source) return;
            if (file != m_baseImageURL && file != m_sourceURL) return;
            assign(m_smartRedactionRegions, std::move(regions), EditorProperty::smartRedactionRegions);
            assign(m_smartRedactionScanURL, std::optional(file), EditorProperty::smartRedactionScanURL);
            assign(m_smartRedactionShapeIDs, AnnoShapeIDSet{}, EditorProperty::smartRedactionShapeIDs);
        });
}

void AnnotationEditorModel::cancelSmartRedaction() {
    m_smartRedactionScans.cancel();
    assign(m_isSmartRedacting, false, EditorProperty::isSmartRedacting);
}

void AnnotationEditorModel::moveBaseAfterSave(const fs::path& previous, const fs::path& next) {
    // The scan moves first, so whoever follows the base picture finds its details current.
    if (m_smartRedactionScanURL == previous)
        assign(m_smartRedactionScanURL, std::optional(next), EditorProperty::smartRedactionScanURL);
    assign(m_baseImageURL, std::optional(next), EditorProperty::baseImageURL);
}

bool AnnotationEditorModel::hasCurrentSmartRedactionScan() const {
    const std::optional<fs::path> shown = m_baseImageURL ? m_baseImageURL : m_sourceURL;
    return m_smartRedactionScanURL && m_smartRedactionScanURL == shown;
}

std::int64_t AnnotationEditorModel::smartRedactionCount(SmartRedactionKind kind) const {
    if (!hasCurrentSmartRedactionScan()) return 0;
    return std::ranges::count(m_smartRedactionRegions, kind, &SmartRedactionRegion::kind);
}

std::vector<const SmartRedactionRegion*> AnnotationEditorModel::smartRedactionRegionsToHide() const {
    std::vector<const SmartRedactionRegion*> shown;
    if (!hasCurrentSmartRedactionScan()) return shown;
    // Marks hide a detail at the strength of the covers placed now, and never at less than a
    // default cover's: selecting a weak blur makes its strength the tool's, which mustn't make
    // it one that hides.
    const double strength =
        std::max(m_redactionDensity, AnnoCurrentStyle{}.currentRedactionDensity);
    const QPainterPath hidden =
        hiddenArea(m_engine.document().shapes(), strength, m_smartRedactionShapeIDs).simplified();
    // What a region holds besides its margin, less a pixel for a recogniser that boxes the
    // same characters a little differently on the cropped picture.
    const QSizeF margin = textPadding(static_cast<int>(m_imageSize.width()),
                                      static_cast<int>(m_imageSize.height()));
    const double dx = margin.width() * m_imageSize.width() + 1;
    const double dy = margin.height() * m_imageSize.height() + 1;
    for (const SmartRedactionRegion& region : m_smartRedactionRegions) {
        if (!m_smartRedactionKinds.contains(region.kind)) continue;
        const QRectF pixels(region.bounds.x() * m_imageSize.width(),
                            region.bounds.y() * m_imageSize.height(),
                            region.bounds.width() * m_imageSize.width(),
                            region.bounds.height() * m_imageSize.height());
        const QRectF inner = pixels.width() > 2 * dx && pixels.height() > 2 * dy
                                 ? pixels.adjusted(dx, dy, -dx, -dy)
                                 : pixels;
        if (!hidden.isEmpty() && hidden.contains(inner)) continue;
        shown.push_back(&region);
    }
    return shown;
}

std::int64_t AnnotationEditorModel::selectedSmartRedactionCount() const {
    return static_cast<std::int64_t>(smartRedactionRegionsToHide().size());
}

void AnnotationEditorModel::setSmartRedactionKind(SmartRedactionKind kind, bool included) {
    std::set<SmartRedactionKind> kinds = m_smartRedactionKinds;
    if (included) {
        kinds.insert(kind);
    } else {
        kinds.erase(kind);
    }
    assign(m_smartRedactionKinds, std::move(kinds), EditorProperty::smartRedactionKinds);
    saveHiddenKinds(m_services.defaults, m_smartRedactionKinds);
}

std::optional<AnnoShape> AnnotationEditorModel::makeSmartRedactionShape(
    const SmartRedactionRegion& region) const {
    const double x = region.bounds.x() * m_imageSize.width();
    const double y = region.bounds.y() * m_imageSize.height();
    const double w = region.bounds.width() * m_imageSize.width();
    const double h = region.bounds.height() * m_imageSize.height();
    if (!std::isfinite(x) || !std::isfinite(y) || !(w >= 2) || !(h >= 2) || !std::isfinite(w) ||
        !std::isfinite(h)) {
        return std::nullopt;
    }
    // The rounding never reaches inside the text margin, so the corners of the characters'
    // boxes stay covered: a corner of radius r leaves the point (m, m) inside while
    // r ≤ m / (1 − 1/√2).
    const QSizeF margin = textPadding(static_cast<int>(m_imageSize.width()),
                                      static_cast<int>(m_imageSize.height()));
    const double innerMargin =
        std::min(margin.width() * m_imageSize.width(), margin.height() * m_imageSize.height());
    const double innerCornerLimit = innerMargin / (1 - 1 / std::numbers::sqrt2);
    AnnoShape shape;
    shape.id = {foundation::Uuid::make().toString()};
    shape.x = x;
    shape.y = y;
    if (m_smartRedactionCover == SmartRedactionCover::bar) {
        shape.kind = GeoProps{.geo = GeoKind::rectangle,
                              .w = w,
                              .h = h,
                              .swatch = AnnotationSwatch::palette()[0],
                              .strokeWidth = 8,
                              .fill = AnnoFillStyle::solid,
                              .dash = DashStyle::solid,
                              .cornerRadius = std::min(0.2 * std::min(w, h), innerCornerLimit)};
    } else {
        shape.kind = RedactionProps{.kind = m_smartRedactionCover == SmartRedactionCover::pixelate
                                                ? RedactionKind::pixelate
                                                : RedactionKind::blur,
                                    .w = w,
                                    .h = h,
                                    .density = m_redactionDensity};
    }
    return shape;
}

namespace {

AnnoShapeIDSet stillPresent(const AnnoDocument& document, const AnnoShapeIDSet& ids) {
    AnnoShapeIDSet present;
    for (const AnnoShapeID& id : ids) {
        if (document.indexOf(id)) present.insert(id);
    }
    return present;
}

void removeFromSelection(AnnoEditor& engine, const AnnoShapeIDSet& ids) {
    AnnoShapeIDSet selection = engine.selectedIds();
    for (const AnnoShapeID& id : ids) selection.erase(id);
    engine.setSelectedIds(std::move(selection));
}

}  // namespace

std::int64_t AnnotationEditorModel::applySmartRedaction() {
    if (!hasCurrentSmartRedactionScan() || m_imageSize.isEmpty()) return 0;
    std::vector<AnnoShape> covers;
    for (const SmartRedactionRegion* region : smartRedactionRegionsToHide()) {
        if (auto cover = makeSmartRedactionShape(*region)) covers.push_back(std::move(*cover));
    }
    if (covers.empty()) return 0;
    m_engine.endTextEditing();
    m_engine.pushUndo();
    AnnoDocument& document = m_engine.document();
    const AnnoShapeIDSet earlier = stillPresent(document, m_smartRedactionShapeIDs);
    if (!earlier.empty()) {
        document.removeShapes(earlier);
        removeFromSelection(m_engine, earlier);
    }
    AnnoShapeIDSet placed;
    for (AnnoShape& cover : covers) {
        placed.insert(cover.id);
        document.addShape(std::move(cover));
    }
    assign(m_smartRedactionShapeIDs, std::move(placed), EditorProperty::smartRedactionShapeIDs);
    bumpRevision();
    return static_cast<std::int64_t>(covers.size());
}

std::int64_t AnnotationEditorModel::clearSmartRedactionShapes() {
    const AnnoShapeIDSet present = stillPresent(m_engine.document(), m_smartRedactionShapeIDs);
    assign(m_smartRedactionShapeIDs, AnnoShapeIDSet{}, EditorProperty::smartRedactionShapeIDs);
    if (present.empty()) return 0;
    m_engine.endTextEditing();
    m_engine.pushUndo();
    m_engine.document().removeShapes(present);
    removeFromSelection(m_engine, present);
    bumpRevision();
    return static_cast<std::int64_t>(present.size());
}

}  // namespace annotation
