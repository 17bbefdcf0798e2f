#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "annotation/engine/AnnotationSwatch.h"

namespace annotation {

// The ten palette colours and a custom-colour dot, six to a row in six columns that share the
// width offered (each cell centred in its column). A palette click picks that swatch; the
// custom dot opens the shared colour panel on the selected colour and picks every colour
// chosen there. The custom dot shows a colour wheel while a palette swatch is selected and the
// custom colour otherwise.
class StyleSwatchGrid : public QWidget {
    Q_OBJECT

public:
    explicit StyleSwatchGrid(QWidget* parent = nullptr);

    std::function<void(const AnnotationSwatch&)> onSelect;
    void setSelected(const AnnotationSwatch& swatch);
    const AnnotationSwatch& selected() const { return m_selected; }
    // The cell (and click area) of palette entry `index` (10 for the custom dot): six to a row.
    QRect dotRect(int index) const;
    // The width of one of the six columns: the width less the gaps, shared, at least 10.
    double columnWidth() const;
    // The ringed cell: the palette entry equal to the selection in every field, else the
    // custom dot.
    std::optional<int> selectedIndex() const;
    void openCustomColour();
    // A click on cell `index`: a palette colour is picked, the custom dot opens the panel.
    void pick(int index);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    AnnotationSwatch m_selected = AnnotationSwatch::defaultRed();
};

}  // namespace annotation
