#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/AnnoTextMetrics.h"
#include "annotation/engine/ArrowBinding.h"
#include "annotation/engine/ArrowLayout.h"
#include "annotation/engine/Box.h"
#include "annotation/engine/Geometry2d.h"
#include "annotation/engine/RenderElement.h"
#include "foundation/JsonCoding.h"

namespace annotation {

using AnnoShapeIDSet = std::unordered_set<AnnoShapeID>;

// The live marks of one screenshot: shapes in drawing order (later on top), arrow bindings,
// an index from identifier to position and three caches of derived values per shape (hit-test
// geometry, arrow layout, render elements). Every change ends by dropping the caches of the
// shapes it touched and of the arrows bound directly to them; nothing derived is updated in
// place. Main thread only; nothing in it is locked.
class AnnoDocument {
public:
    // The two lists without index or caches: the unit of undo, redo and storage, stored as
    // {"shapes": [...], "bindings": [...]} with both keys required.
    struct Snapshot {
        std::vector<AnnoShape> shapes;
        std::vector<ArrowBinding> bindings;

        bool operator==(const Snapshot&) const = default;
        void encode(foundation::json::ObjectWriter& out) const;
        static std::expected<Snapshot, foundation::json::DecodeError> decode(
            const foundation::json::ObjectReader& in);
    };

    // Text is measured with `metrics`; the program passes the shared Qt metrics.
    explicit AnnoDocument(AnnoTextMetrics& metrics = AnnoTextMetrics::shared());
    AnnoDocument(const AnnoDocument&) = delete;
    AnnoDocument& operator=(const AnnoDocument&) = delete;

    AnnoTextMetrics& textMetrics() const { return m_metrics; }
    const std::vector<AnnoShape>& shapes() const { return m_shapes; }
    const std::vector<ArrowBinding>& bindings() const { return m_bindings; }

    // Load, undo, redo, restoring a drag's start and flattening: sets both lists, rebuilds
    // the index and clears every cache.
    void replaceContents(std::vector<AnnoShape> shapes, std::vector<ArrowBinding> bindings);
    Snapshot snapshot() const { return {m_shapes, m_bindings}; }
    void rebuildIndex();
    void clearCaches();
    // Drops the cached values of each identifier and of every arrow bound directly to one.
    void invalidateCaches(const AnnoShapeIDSet& ids);

    // A copy of the shape with that identifier (the last one when ids repeat).
    std::optional<AnnoShape> shape(const AnnoShapeID& id) const;
    std::optional<std::size_t> indexOf(const AnnoShapeID& id) const;
    // The cached geometry, or one made for the stored shape and cached; null when missing.
    Geometry2dRef geometry(const AnnoShapeID& id);
    // As above for the stored shape with that identifier; a shape that is not in the document
    // gets a geometry made from the given record, not cached.
    Geometry2dRef geometry(const AnnoShape& shape);
    // The cached elements, or those built for the stored shape and cached; empty (and not
    // cached) for an identifier that is not in the document.
    std::shared_ptr<const RenderElements> renderElements(const AnnoShapeID& id);
    // The cached layout, or the layout of the stored arrow, cached; nothing for a missing
    // shape or one that is not an arrow.
    std::optional<ArrowInfo> arrowInfo(const AnnoShapeID& id);
    // The first binding of the arrow at each end.
    ArrowBindings bindingsForArrow(const AnnoShapeID& arrowId) const;

    // The box around the shape's outline vertices in page space.
    std::optional<Box> pageBounds(const AnnoShapeID& id);
    // The corners of the geometry's local bounds in page space, clockwise on screen from the
    // local top-left.
    std::optional<std::array<Vec, 4>> pageCorners(const AnnoShapeID& id);
    // A page point in the shape's local space (z kept).
    Vec localPoint(const Vec& point, const AnnoShape& shape) const;
    // A new geometry for the shape by its kind; arrows are laid out in this document.
    Geometry2dRef makeGeometry(const AnnoShape& shape);

    // Appends the shape on top.
    void addShape(AnnoShape shape);
    // Removes the shapes and every binding of or to them; arrows that lose a binding are laid
    // out again.
    void removeShapes(const AnnoShapeIDSet& ids);
    // Replaces the shapes at the positions of their identifiers (identifiers not present are
    // ignored), then invalidates them together.
    void updateShapes(const std::vector<AnnoShape>& changed);
    // Keeps one binding per arrow and terminal: the new one, last in the list.
    void setBinding(ArrowBinding binding);
    void removeBinding(const AnnoShapeID& arrowId, ArrowTerminal terminal);

    // For tests and diagnostics: whether each cache holds an entry for the identifier.
    struct CachedEntries {
        bool geometry = false;
        bool arrowInfo = false;
        bool renderElements = false;
        bool operator==(const CachedEntries&) const = default;
    };
    CachedEntries cachedEntries(const AnnoShapeID& id) const;

private:
    // Arrows whose geometry or layout is being computed. Bindings may form a cycle (an arrow
    // bound to an arrow bound back to it, as a corrupt document can hold); an arrow met again
    // while its own layout runs is laid out without bindings and not cached.
    class LayoutGuard;

    Geometry2dRef cachedGeometry(const AnnoShape& stored);
    Geometry2dRef freshGeometry(const AnnoShape& shape, bool& cacheable);

    AnnoTextMetrics& m_metrics;
    std::vector<AnnoShape> m_shapes;
    std::vector<ArrowBinding> m_bindings;
    std::unordered_map<AnnoShapeID, std::size_t> m_indexById;
    std::unordered_map<AnnoShapeID, Geometry2dRef> m_geometryCache;
    std::unordered_map<AnnoShapeID, ArrowInfo> m_arrowInfoCache;
    std::unordered_map<AnnoShapeID, std::shared_ptr<const RenderElements>> m_renderCache;
    AnnoShapeIDSet m_arrowsInLayout;
};

}  // namespace annotation
