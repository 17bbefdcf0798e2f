#pragma once

#include <QPointer>
#include <QWidget>

#include "notch/NotchGeometry.h"
#include "notch/NotchSurface.h"
#include "notch/view/NotchSurfaceServices.h"

namespace notch {

class NotchState;
class NotchTopBar;

// What the three sheets (home, Library, settings) share inside the notch: a dark rounded
// panel (rgb 27, 27, 30) with the black top bar above the sheet's own content. The shell draws
// the black notch outline around it. Main thread only.
class NotchSheetFrame final : public QWidget {
    Q_OBJECT

public:
    // `content` (may be null) becomes a child of the frame. `state` and the services' presenter
    // must outlive it.
    NotchSheetFrame(const NotchSurface& surface, const NotchGeometry& geometry, NotchState& state,
                    const NotchSurfaceServices& services, QWidget* content,
                    QWidget* parent = nullptr);

    NotchTopBar* topBar() const { return m_topBar; }
    QWidget* content() const { return m_content; }
    // The rounded sheet background, in the frame's coordinates.
    QRectF sheetRect() const;

    static QColor sheetFill();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    NotchTopBar* m_topBar;
    QPointer<QWidget> m_content;
};

}  // namespace notch
