#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "library/CaptureLibraryModel.h"
#include "library/LibraryWindowState.h"
#include "library/view/LibraryLayout.h"

namespace library {

// The Library's left column: the heading "Captures", one row per filter with its live count,
// and the Settings row at the bottom (never shown selected in the notch sheet). Painted rows;
// a click on a row switches the filter or the page; in the sheet, Settings asks for the notch's
// own Settings surface (`showSettingsSurface`).
class LibrarySidebar : public QWidget {
    Q_OBJECT

public:
    LibrarySidebar(CaptureLibraryModel& model, LibraryWindowState& windowState, LibraryLayout layout,
                   double topInset, std::function<void()> showSettingsSurface, QWidget* parent = nullptr);

    // Row rectangles, in order: the five filters, then Settings.
    QRectF rowRect(int row) const;
    static constexpr int kSettingsRow = 5;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool isRowSelected(int row) const;
    void activate(int row);

    CaptureLibraryModel& m_model;
    LibraryWindowState& m_windowState;
    LibraryLayout m_layout;
    double m_topInset;
    std::function<void()> m_showSettingsSurface;
    std::optional<int> m_hoveredRow;
};

}  // namespace library
