#pragma once

#include <functional>

#include <QWidget>

#include "annotation/engine/AnnotationSwatch.h"

namespace annotation {

// The ten palette colours and a custom-colour dot. A palette click picks that swatch; the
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
    // Where the dot of palette entry `index` (10 for the custom dot) lies.
    QRect dotRect(int index) const;
    void openCustomColour();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AnnotationSwatch m_selected = AnnotationSwatch::defaultRed();
};

}  // namespace annotation
