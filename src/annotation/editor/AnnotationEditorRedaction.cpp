// Smart redaction in the editor model: one scan at a time, covers as ordinary marks.

#include <algorithm>
#include <numbers>

#include "annotation/editor/AnnotationEditorModel.h"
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

std::int64_t AnnotationEditorModel::selectedSmartRedactionCount() const {
    if (!hasCurrentSmartRedactionScan()) return 0;
    // Every chosen detail counts, also one that a mark of the user's lies over: that mark is
    // the user's to move or delete, and the detail mustn't show when it goes.
    return std::ranges::count_if(m_smartRedactionRegions, [this](const SmartRedactionRegion& region) {
        return m_smartRedactionKinds.contains(region.kind);
    });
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

bool AnnotationEditorModel::documentContainsShape(const AnnoShapeID& id) const {
    return m_engine.document().indexOf(id).has_value();
}

namespace {

void removeFromSelection(AnnoEditor& engine, const AnnoShapeIDSet& ids) {
    AnnoShapeIDSet selection = engine.selectedIds();
    for (const AnnoShapeID& id : ids) selection.erase(id);
    engine.setSelectedIds(std::move(selection));
}

}  // namespace

AnnoShapeIDSet AnnotationEditorModel::stillPresentCovers() const {
    AnnoShapeIDSet present;
    for (const AnnoShapeID& id : m_smartRedactionShapeIDs) {
        if (documentContainsShape(id)) present.insert(id);
    }
    return present;
}

std::int64_t AnnotationEditorModel::applySmartRedaction() {
    if (!hasCurrentSmartRedactionScan() || m_imageSize.isEmpty()) return 0;
    std::vector<AnnoShape> covers;
    for (const SmartRedactionRegion& region : m_smartRedactionRegions) {
        if (!m_smartRedactionKinds.contains(region.kind)) continue;
        if (auto cover = makeSmartRedactionShape(region)) covers.push_back(std::move(*cover));
    }
    if (covers.empty()) return 0;
    m_engine.endTextEditing();
    m_engine.pushUndo();
    AnnoDocument& document = m_engine.document();
    const AnnoShapeIDSet earlier = stillPresentCovers();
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
    const AnnoShapeIDSet present = stillPresentCovers();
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
