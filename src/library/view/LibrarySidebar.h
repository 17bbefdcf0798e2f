#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include "library/CaptureLibraryModel.h"
#include "library/LibraryWindowState.h"
#include "library/view/LibraryLayout.h"
#include "ui/DesignTokens.h"

namespace ui {
class MotionAnimation;
class RollingText;
}

namespace library {

// The sidebar's small heading, always in capitals ("CAPTURES").
class LibrarySidebarHeading : public QWidget {
    Q_OBJECT

public:
    explicit LibrarySidebarHeading(QString title, QWidget* parent = nullptr);
    // The text as drawn.
    QString shownText() const { return m_title.toUpper(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};

// One row of the sidebar: a symbol (in its tint while selected), the title and, from 1 on, a
// count whose digits roll when it changes. Its hover highlight fades in and out. Clicking
// anywhere on the row runs its action; a screen reader hears it as selected while it is the
// current choice.
class LibrarySidebarRow : public QAbstractButton {
    Q_OBJECT

public:
    // The tint is worked out for the appearance the row is drawn in.
    using Tint = std::function<QColor(ui::Appearance)>;
    LibrarySidebarRow(QString title, std::string symbol, Tint tint, QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    // The hover highlight as drawn, 0…1.
    double hoverAmount() const;
    // The count as shown, with its roll.
    const ui::RollingText* countText() const { return m_countText; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCount();

    std::string m_symbol;
    Tint m_tint;
    int m_count = 0;
    bool m_selected = false;
    bool m_hovered = false;
    ui::MotionAnimation* m_hover = nullptr;
    ui::RollingText* m_countText = nullptr;
};

// The Library's left column: the heading "Captures", one row per filter with its live count,
// and the Settings row at the bottom. A filter row switches the filter (and brings the
// captures page back); Settings opens the settings page of the window, or in the notch's sheet
// asks the notch for its Settings surface.
class LibrarySidebar : public QWidget {
    Q_OBJECT

public:
    // `showSettingsSurface` is what the sheet's Settings row does; unset there: nothing.
    LibrarySidebar(CaptureLibraryModel& model, LibraryWindowState& windowState, LibraryLayout layout,
                   double topInset, std::function<void()> showSettingsSurface = {}, QWidget* parent = nullptr);

    // The rows, in order: the five filters, then Settings.
    LibrarySidebarRow* row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    LibrarySidebarHeading* heading() const { return m_heading; }
    static constexpr int kSettingsRow = 5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isRowSelected(int row) const;
    void activate(int row);
    void refresh();

    CaptureLibraryModel& m_model;
    LibraryWindowState& m_windowState;
    LibraryLayout m_layout;
    std::function<void()> m_showSettingsSurface;
    LibrarySidebarHeading* m_heading = nullptr;
    std::vector<LibrarySidebarRow*> m_rows;
};

}  // namespace library
