#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "ui/DesignTokens.h"
#include "ui/widgets/InspectorContext.h"

class QScrollArea;
class QVBoxLayout;

namespace ui {

class ChangeFade;
class EditorRailTab;
class OverlayScrollBar;

// The editors' inspector column, 388 wide: a 60-wide rail of round section tabs beside a
// rounded scrolling panel with the selected section's controls. The panel is rebuilt (and so
// scrolled to the top) for every section or page; its content gets a context with the card
// form, the section's title and the panel state (open page, header accessory). A click on a
// tab only reports it: the owner passes the new selection back. The panel is built anew, too,
// when the appearance its window draws in changes, since its controls take their colours then.
class EditorSidebar : public QWidget {
    Q_OBJECT
public:
    struct Section {
        std::string id;
        std::string title;
        std::string symbol;
    };
    // Builds the panel content of `section` (the page open in the panel is in the context).
    using ContentFactory = std::function<QWidget*(const Section& section, const InspectorContext& context)>;

    EditorSidebar(std::vector<Section> sections, std::string selection, bool docksLeading,
                  ContentFactory content, QWidget* parent = nullptr);

    std::function<void(const std::string&)> onSelect;
    void setSelection(const std::string& id);
    const std::string& selection() const { return m_selection; }
    InspectorPanelState& panelState() { return *m_panel; }
    QWidget* panel() const { return m_panelFrame; }
    QWidget* rail() const { return m_rail; }
    QWidget* content() const { return m_content; }
    // The optional fill that replaces the panel's standard one, resolved as it paints.
    void setPanelFill(std::optional<ColorToken> fill);

    // The rail's motion: the selected tab's disc slides to a newly selected tab on a spring
    // (response 0.24, damping fraction 0.85; at once with reduce motion), and each tab's hover
    // eases in and out. Its frames tick by themselves; tests step them by hand.
    std::optional<QPointF> selectionDiscCentre() const;  // in the rail's coordinates
    double tabHover(std::size_t index) const;            // 0 … 1
    bool isRailMoving() const;
    void stepRailMotion(double seconds);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void placeSelectionDisc(bool slides);
    // Scrolls the rail to the chosen tab; before the rail has its height, once it has it.
    void revealChosenTab();
    // Spaces the tabs for the rail's height and lays its scroll bar along it.
    void fitRail();
    const Section* selectedSection() const;

    std::vector<Section> m_sections;
    std::string m_selection;
    bool m_docksLeading;
    ContentFactory m_factory;
    InspectorPanelState* m_panel;
    QWidget* m_rail = nullptr;
    QScrollArea* m_railScroll = nullptr;
    QVBoxLayout* m_railStack = nullptr;
    OverlayScrollBar* m_railBar = nullptr;  // shown only while the rail scrolls
    bool m_revealsChosenTab = false;
    std::vector<EditorRailTab*> m_tabs;
    QWidget* m_panelFrame = nullptr;
    QWidget* m_header = nullptr;
    ChangeFade* m_pageFade = nullptr;  // over the panel while a closed page fades out
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    Appearance m_builtAppearance = Appearance::light;
};

// The screenshot editor's inspector: a sidebar always docked at the trailing edge.
class EditorTabbedInspector : public EditorSidebar {
    Q_OBJECT
public:
    EditorTabbedInspector(std::vector<Section> tabs, std::string selection, ContentFactory content,
                          QWidget* parent = nullptr)
        : EditorSidebar(std::move(tabs), std::move(selection), false, std::move(content), parent) {}
};

}  // namespace ui
