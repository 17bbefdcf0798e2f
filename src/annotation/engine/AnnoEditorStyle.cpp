// The style operations of the editor: each applies one value to the selected shapes.
#include <algorithm>
#include <cmath>

#include "annotation/engine/AnnoEditor.h"

namespace annotation {

void AnnoEditor::applyToSelection(const std::function<void(AnnoShape&)>& rule) {
    if (m_selectedIds.empty()) return;
    std::vector<AnnoShape> changed;
    for (const AnnoShapeID& id : m_selectedIds) {
        std::optional<AnnoShape> shape = m_document.shape(id);
        if (!shape) continue;
        AnnoShape updated = *shape;
        rule(updated);
        if (updated != *shape) changed.push_back(std::move(updated));
    }
    // Nothing changed: no undo step that would undo nothing, and nothing to redraw.
    if (changed.empty()) return;
    pushUndo();
    m_document.updateShapes(changed);
    notify();
}

void AnnoEditor::setSelectedSwatch(const AnnotationSwatch& swatch) {
    if (!std::isfinite(swatch.red) || !std::isfinite(swatch.green) || !std::isfinite(swatch.blue) ||
        !std::isfinite(swatch.alpha)) {
        return;
    }
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<GeoProps>()) p->swatch = swatch;
        if (auto* p = shape.as<DrawProps>()) p->swatch = swatch;
        if (auto* p = shape.as<ArrowProps>()) p->swatch = swatch;
        if (auto* p = shape.as<TextProps>()) p->swatch = swatch;
        if (auto* p = shape.as<NumberedProps>()) p->swatch = swatch;
    });
}

void AnnoEditor::setSelectedMarkerSwatch(const AnnotationSwatch& swatch) {
    if (!std::isfinite(swatch.red) || !std::isfinite(swatch.green) || !std::isfinite(swatch.blue) ||
        !std::isfinite(swatch.alpha)) {
        return;
    }
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<DrawProps>(); p && p->marker()) p->swatch = swatch;
    });
}

bool AnnoEditor::setSelectedStrokeWidth(double width) {
    if (!std::isfinite(width)) return false;
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<GeoProps>()) p->strokeWidth = width;
        if (auto* p = shape.as<ArrowProps>()) p->strokeWidth = width;
        if (auto* p = shape.as<DrawProps>()) p->strokeWidth = p->marker() ? 4.5 * width : width;
    });
    return true;
}

bool AnnoEditor::setSelectedRedactionDensity(double density) {
    if (!std::isfinite(density)) return false;
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<RedactionProps>()) p->density = density;
    });
    return true;
}

void AnnoEditor::setSelectedArrowCurved(bool curved) {
    applyToSelection([&](AnnoShape& shape) {
        auto* p = shape.as<ArrowProps>();
        if (!p) return;
        if (!curved) {
            p->bend = 0;
        } else if (std::abs(p->bend) < 8) {
            p->bend = 0.2 * p->start.distance(p->end);
        }
    });
}

void AnnoEditor::setSelectedArrowTwoHeads(bool twoHeads) {
    applyToSelection([&](AnnoShape& shape) {
        auto* p = shape.as<ArrowProps>();
        if (!p || p->arrowheadEnd == Arrowhead::none) return;
        p->arrowheadStart = twoHeads ? p->arrowheadEnd : Arrowhead::none;
    });
}

bool AnnoEditor::setSelectedBoxRounded(bool rounded, double radius) {
    if (!std::isfinite(radius)) return false;
    applyToSelection([&](AnnoShape& shape) {
        auto* p = shape.as<GeoProps>();
        if (p && p->geo == GeoKind::rectangle) p->cornerRadius = rounded ? radius : 0;
    });
    return true;
}

void AnnoEditor::stepSelectedNumbers(std::int64_t delta) {
    // Clamped before adding, so no delta can overflow.
    const std::int64_t step = std::clamp<std::int64_t>(delta, -1000, 1000);
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<NumberedProps>()) {
            p->value = std::min<std::int64_t>(
                999,
                std::max<std::int64_t>(1, std::clamp<std::int64_t>(p->value, -2000, 2000) + step));
        }
    });
}

bool AnnoEditor::setSelectedNumberedDiameter(double diameter) {
    if (!std::isfinite(diameter)) return false;
    applyToSelection([&](AnnoShape& shape) {
        auto* p = shape.as<NumberedProps>();
        if (!p) return;
        const double grow = (p->diameter - diameter) / 2;
        shape.x += grow;
        shape.y += grow;
        p->diameter = diameter;
    });
    return true;
}

bool AnnoEditor::setSelectedMagnifierZoom(double zoom) {
    if (!std::isfinite(zoom)) return false;
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<MagnifierProps>()) p->zoom = zoom;
    });
    return true;
}

bool AnnoEditor::setSelectedTextFontSize(double size) {
    if (!std::isfinite(size)) return false;
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<TextProps>()) p->fontSize = size;
    });
    return true;
}

void AnnoEditor::setSelectedTextBold(bool bold) {
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<TextProps>()) p->isBold = bold;
    });
}

void AnnoEditor::setSelectedTextItalic(bool italic) {
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<TextProps>()) p->isItalic = italic;
    });
}

void AnnoEditor::setSelectedTextUnderline(bool underline) {
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<TextProps>()) p->isUnderline = underline;
    });
}

void AnnoEditor::setSelectedTextAlign(Qt::Alignment alignment) {
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    const TextAlign align = horizontal == Qt::AlignHCenter ? TextAlign::middle
                            : horizontal == Qt::AlignRight ? TextAlign::end
                                                           : TextAlign::start;
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<TextProps>()) p->align = align;
    });
}

void AnnoEditor::setSelectedFontFamily(AnnoFontFamily family) {
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<TextProps>()) p->fontFamily = family;
    });
}

void AnnoEditor::setSelectedDash(DashStyle dash) {
    applyToSelection([&](AnnoShape& shape) {
        if (auto* p = shape.as<ArrowProps>()) p->dash = dash;
        if (auto* p = shape.as<GeoProps>(); p && p->fill == AnnoFillStyle::none) p->dash = dash;
    });
}

}  // namespace annotation
