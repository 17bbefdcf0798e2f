#include "annotation/engine/AnnoDocument.h"

#include <algorithm>
#include <cmath>

#include "annotation/engine/ShapeGeometry.h"

namespace annotation {

namespace json = foundation::json;

class AnnoDocument::LayoutGuard {
public:
    LayoutGuard(AnnoShapeIDSet& inLayout, const AnnoShapeID& id)
        : m_inLayout(inLayout), m_id(id), m_entered(inLayout.insert(id).second) {}
    ~LayoutGuard() {
        if (m_entered) m_inLayout.erase(m_id);
    }
    LayoutGuard(const LayoutGuard&) = delete;
    LayoutGuard& operator=(const LayoutGuard&) = delete;

    // False when the arrow's layout was already running further up the stack.
    bool entered() const { return m_entered; }

private:
    AnnoShapeIDSet& m_inLayout;
    AnnoShapeID m_id;
    bool m_entered;
};

void AnnoDocument::Snapshot::encode(json::ObjectWriter& out) const {
    out.set("shapes", shapes).set("bindings", bindings);
}

std::expected<AnnoDocument::Snapshot, json::DecodeError> AnnoDocument::Snapshot::decode(
    const json::ObjectReader& in) {
    Snapshot snapshot;
    snapshot.shapes = in.required<std::vector<AnnoShape>>("shapes");
    snapshot.bindings = in.required<std::vector<ArrowBinding>>("bindings");
    return in.finish(std::move(snapshot));
}

AnnoDocument::AnnoDocument(AnnoTextMetrics& metrics) : m_metrics(metrics) {}

void AnnoDocument::replaceContents(std::vector<AnnoShape> shapes,
                                   std::vector<ArrowBinding> bindings) {
    m_shapes = std::move(shapes);
    m_bindings = std::move(bindings);
    rebuildIndex();
    clearCaches();
}

void AnnoDocument::rebuildIndex() {
    m_indexById.clear();
    for (std::size_t i = 0; i < m_shapes.size(); ++i) m_indexById[m_shapes[i].id] = i;
}

void AnnoDocument::clearCaches() {
    m_geometryCache.clear();
    m_arrowInfoCache.clear();
    m_renderCache.clear();
}

void AnnoDocument::invalidateCaches(const AnnoShapeIDSet& ids) {
    AnnoShapeIDSet drop = ids;
    // Only arrows bound directly to a shape of `ids`, not arrows bound to those arrows.
    for (const ArrowBinding& binding : m_bindings) {
        if (ids.contains(binding.toId)) drop.insert(binding.arrowId);
    }
    for (const AnnoShapeID& id : drop) {
        m_geometryCache.erase(id);
        m_arrowInfoCache.erase(id);
        m_renderCache.erase(id);
    }
}

std::optional<std::size_t> AnnoDocument::indexOf(const AnnoShapeID& id) const {
    const auto it = m_indexById.find(id);
    // An index out of step with the list is a caller's fault; it reads as missing.
    if (it == m_indexById.end() || it->second >= m_shapes.size()) return std::nullopt;
    return it->second;
}

std::optional<AnnoShape> AnnoDocument::shape(const AnnoShapeID& id) const {
    const auto index = indexOf(id);
    if (!index) return std::nullopt;
    return m_shapes[*index];
}

Geometry2dRef AnnoDocument::makeGeometry(const AnnoShape& shape) {
    bool cacheable = true;
    return freshGeometry(shape, cacheable);
}

Geometry2dRef AnnoDocument::freshGeometry(const AnnoShape& shape, bool& cacheable) {
    if (!shape.as<ArrowProps>()) return annotation::makeGeometry(shape, *this);
    LayoutGuard guard(m_arrowsInLayout, shape.id);
    if (!guard.entered()) {
        cacheable = false;
        return makeArrowGeometry(shape, *this, ArrowBindings{});
    }
    return makeArrowGeometry(shape, *this);
}

Geometry2dRef AnnoDocument::cachedGeometry(const AnnoShape& stored) {
    if (const auto hit = m_geometryCache.find(stored.id); hit != m_geometryCache.end()) {
        return hit->second;
    }
    bool cacheable = true;
    Geometry2dRef geometry = freshGeometry(stored, cacheable);
    if (cacheable) m_geometryCache[stored.id] = geometry;
    return geometry;
}

Geometry2dRef AnnoDocument::geometry(const AnnoShapeID& id) {
    if (const auto hit = m_geometryCache.find(id); hit != m_geometryCache.end()) return hit->second;
    const auto index = indexOf(id);
    if (!index) return nullptr;
    const AnnoShape stored = m_shapes[*index];
    return cachedGeometry(stored);
}

Geometry2dRef AnnoDocument::geometry(const AnnoShape& shape) {
    if (const auto hit = m_geometryCache.find(shape.id); hit != m_geometryCache.end()) {
        return hit->second;
    }
    if (const auto index = indexOf(shape.id)) {
        const AnnoShape stored = m_shapes[*index];
        return cachedGeometry(stored);
    }
    return makeGeometry(shape);
}

std::shared_ptr<const RenderElements> AnnoDocument::renderElements(const AnnoShapeID& id) {
    if (const auto hit = m_renderCache.find(id); hit != m_renderCache.end()) return hit->second;
    const auto index = indexOf(id);
    if (!index) {
        static const auto none = std::make_shared<const RenderElements>();
        return none;
    }
    const AnnoShape stored = m_shapes[*index];
    auto elements =
        std::make_shared<const RenderElements>(annotation::renderElements(stored, *this));
    m_renderCache[id] = elements;
    return elements;
}

std::optional<ArrowInfo> AnnoDocument::arrowInfo(const AnnoShapeID& id) {
    if (const auto hit = m_arrowInfoCache.find(id); hit != m_arrowInfoCache.end()) {
        return hit->second;
    }
    const auto index = indexOf(id);
    if (!index || !m_shapes[*index].as<ArrowProps>()) return std::nullopt;
    const AnnoShape stored = m_shapes[*index];
    LayoutGuard guard(m_arrowsInLayout, id);
    if (!guard.entered()) return annotation::arrowInfo(*this, stored, ArrowBindings{});
    ArrowInfo info = annotation::arrowInfo(*this, stored, bindingsForArrow(id));
    m_arrowInfoCache[id] = info;
    return info;
}

ArrowBindings AnnoDocument::bindingsForArrow(const AnnoShapeID& arrowId) const {
    ArrowBindings found;
    for (const ArrowBinding& binding : m_bindings) {
        if (binding.arrowId != arrowId) continue;
        auto& slot = binding.terminal == ArrowTerminal::start ? found.start : found.end;
        if (!slot) slot = binding;
    }
    return found;
}

std::optional<Box> AnnoDocument::pageBounds(const AnnoShapeID& id) {
    const std::optional<AnnoShape> stored = shape(id);
    if (!stored) return std::nullopt;
    const Geometry2dRef local = geometry(id);
    if (!local) return std::nullopt;
    const Mat matrix = Mat::shapeMatrix(stored->x, stored->y, stored->rotation);
    return Box::fromPoints(matrix.apply(local->vertices()));
}

std::optional<std::array<Vec, 4>> AnnoDocument::pageCorners(const AnnoShapeID& id) {
    const std::optional<AnnoShape> stored = shape(id);
    if (!stored) return std::nullopt;
    const Geometry2dRef local = geometry(id);
    if (!local) return std::nullopt;
    const Mat matrix = Mat::shapeMatrix(stored->x, stored->y, stored->rotation);
    const Box& b = local->bounds();
    return std::array<Vec, 4>{matrix.apply(Vec{b.x, b.y, 1}), matrix.apply(Vec{b.x + b.w, b.y, 1}),
                              matrix.apply(Vec{b.x + b.w, b.y + b.h, 1}),
                              matrix.apply(Vec{b.x, b.y + b.h, 1})};
}

Vec AnnoDocument::localPoint(const Vec& point, const AnnoShape& shape) const {
    return Mat::shapeMatrix(shape.x, shape.y, shape.rotation).inverted().apply(point);
}

void AnnoDocument::addShape(AnnoShape shape) {
    const AnnoShapeID id = shape.id;
    m_shapes.push_back(std::move(shape));
    rebuildIndex();
    invalidateCaches({id});
}

void AnnoDocument::removeShapes(const AnnoShapeIDSet& ids) {
    std::erase_if(m_shapes, [&](const AnnoShape& s) { return ids.contains(s.id); });
    AnnoShapeIDSet touched = ids;
    for (const ArrowBinding& binding : m_bindings) {
        if (ids.contains(binding.toId)) touched.insert(binding.arrowId);
    }
    std::erase_if(m_bindings, [&](const ArrowBinding& b) {
        return ids.contains(b.arrowId) || ids.contains(b.toId);
    });
    rebuildIndex();
    invalidateCaches(touched);
}

void AnnoDocument::updateShapes(const std::vector<AnnoShape>& changed) {
    AnnoShapeIDSet ids;
    for (const AnnoShape& shape : changed) {
        const auto index = indexOf(shape.id);
        if (!index) continue;
        m_shapes[*index] = shape;
        ids.insert(shape.id);
    }
    invalidateCaches(ids);
}

void AnnoDocument::setBinding(ArrowBinding binding) {
    std::erase_if(m_bindings, [&](const ArrowBinding& b) {
        return b.arrowId == binding.arrowId && b.terminal == binding.terminal;
    });
    const AnnoShapeID arrowId = binding.arrowId;
    m_bindings.push_back(std::move(binding));
    invalidateCaches({arrowId});
}

void AnnoDocument::removeBinding(const AnnoShapeID& arrowId, ArrowTerminal terminal) {
    std::erase_if(m_bindings, [&](const ArrowBinding& b) {
        return b.arrowId == arrowId && b.terminal == terminal;
    });
    invalidateCaches({arrowId});
}

AnnoDocument::CachedEntries AnnoDocument::cachedEntries(const AnnoShapeID& id) const {
    return {m_geometryCache.contains(id), m_arrowInfoCache.contains(id),
            m_renderCache.contains(id)};
}

}  // namespace annotation
