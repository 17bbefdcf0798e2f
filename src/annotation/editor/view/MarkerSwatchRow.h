#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "annotation/engine/AnnotationSwatch.h"

namespace annotation {

// The six translucent highlighter colours of the marker, in a row. A click picks that colour;
// the row never offers a colour of its own, so a marker colour outside the six shows no ring.
class MarkerSwatchRow : public QWidget {
    Q_OBJECT

public:
    explicit MarkerSwatchRow(QWidget* parent = nullptr);

    std::function<void(const AnnotationSwatch&)> onSelect;
    void setSelected(const AnnotationSwatch& swatch);
    // The index of the ringed cell: the one equal to the selection in every field.
    std::optional<int> selectedIndex() const;
    // A cell's whole rectangle (the 30 × 18 colour with 3 around it), also its click area.
    QRect cellRect(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<int> cellAt(QPoint point) const;
    AnnotationSwatch m_selected = AnnotationSwatch::defaultMarker();
};

}  // namespace annotation
