#include "ui/widgets/EditorSidebar.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QAccessible>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Motion.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/OverlayScrollBar.h"

namespace ui {

namespace {

// The rail's frame beat, and the spring on which its selection disc slides.
constexpr double kRailFrameSeconds = 1.0 / 60;
constexpr SpringCurve kRailSpring{0.24, 0.85, 0.0};
// The rail's tabs stand this far apart below its top margin; on a short rail they close up to
// the closest spacing before the rail scrolls, so that a laptop-high window (1366x768) shows
// more of the Studio's sections before any has to be scrolled to.
constexpr int kRailTop = 6;
constexpr int kRailSpacing = 10;
constexpr int kRailClosestSpacing = 4;

QColor mixed(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// The rounded panel behind the scroll view. Its scroll bar lies over the panel's trailing
// padding, clear of the rounded corners, so the content is as wide when it scrolls as when
// it doesn't. The scroll view isn't clipped to the corners: a widget's mask cuts without
// antialiasing, and the page's 18 of padding keep its content clear of them.
class PanelFrame : public QWidget {
public:
    explicit PanelFrame(QWidget* parent) : QWidget(parent) {}
    std::optional<ColorToken> fill;
    OverlayScrollBar* scrollBar = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (!scrollBar) return;
        constexpr int kEdge = 4, kEnds = 14;
        scrollBar->setGeometry(width() - kEdge - OverlayScrollBar::kWidth, kEnds, OverlayScrollBar::kWidth,
                               std::max(0, height() - 2 * kEnds));
        scrollBar->raise();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath panel;
        panel.addRoundedRect(bounds, 16, 16);
        if (!isDark(this)) paintShadow(p, panel, ShadowStyle{Qt::black, 0.05, 12, QPointF(0, 4)});
        p.fillPath(panel, fill.value_or(tokens::surfaceMuted).resolve(this));
        p.setPen(QPen(isDark(this) ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 10), 1));
        p.drawPath(panel);
    }
};

// The back button above an open page: a chevron and the section's title in the accent, 12.5
// medium, the whole of it taking clicks.
class PageBackButton final : public QAbstractButton {
public:
    PageBackButton(const std::string& title, QWidget* parent) : QAbstractButton(parent) {
        setText(QString::fromStdString(title));
        setToolTip(QString::fromStdString("Back to " + title));
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const double width = kChevron + kGap + InterfaceTextMetrics(font()).horizontalAdvance(text());
        return {static_cast<int>(std::ceil(width)) + 1, static_cast<int>(std::ceil(InterfaceTextMetrics(font()).height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = tokens::accent.resolve(this);
        paintSymbol(p, "chevron.left", QRectF(0, (height() - kChevron) / 2.0, kChevron, kChevron), accent,
                    kSymbolSemibold);
        p.setPen(accent);
        drawInterfaceText(p, QRectF(kChevron + kGap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text(),
                          font());
    }

private:
    static constexpr double kChevron = 11;
    static constexpr double kGap = 4;
};

}  // namespace

// One round tab of the rail: a 38 disc with the symbol over a small title. A screen reader
// hears the selected one as selected.
class EditorRailTab : public QAbstractButton {
public:
    static constexpr int kHeight = 56;

    EditorRailTab(const EditorSidebar::Section& section, QWidget* parent)
        : QAbstractButton(parent), m_section(section), m_press(0.92, this) {
        setFixedSize(60, kHeight);
        setText(QString::fromStdString(section.title));
        setToolTip(QString::fromStdString(section.title));
        setAccessibleName(QString::fromStdString(section.title));
        setAccessibleChoice(*this, [this] { return m_selected; }, 12);
        // No stop of Tab: a window coming forward would hand its keyboard to the first tab.
        setFocusPolicy(Qt::NoFocus);
        m_press.follow(this);
        QObject::connect(this, &QAbstractButton::clicked, this, [this] {
            if (action) action();
        });
        m_tick.setInterval(int(kRailFrameSeconds * 1000));
        QObject::connect(&m_tick, &QTimer::timeout, this, [this] { stepMotion(kRailFrameSeconds); });
    }
    std::function<void()> action;
    void setSelected(bool selected) {
        if (selected == m_selected) return;
        m_selected = selected;
        if (QAccessible::isActive()) {
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        }
        update();
    }
    // The disc behind the icon, in the tab's coordinates; the selected one is the rail's.
    static QRectF discRect() { return {11, 0, 38, 38}; }
    double hover() const { return m_hover.value(); }
    bool isMoving() const { return m_hover.isMoving(); }
    void stepMotion(double seconds) {
        if (!m_hover.step(seconds, quickEase)) m_tick.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_press.applyTo(p, rect().center());
        const QRectF disc = discRect();
        const QColor primary = tokens::textPrimary.resolve(this);
        const QColor secondary = tokens::textSecondary.resolve(this);
        const double hover = m_hover.value();
        if (!m_selected) {
            // The selected disc slides along the rail under the tabs.
            const double rest = isDark(this) ? 0.08 : 0.055;
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(primary, rest + (0.12 - rest) * hover));
            p.drawEllipse(disc);
        }
        const QColor iconInk = m_selected ? tokens::textInverse.resolve(this) : mixed(secondary, primary, hover);
        std::string symbol = m_section.symbol;
        if (m_selected && hasSymbol(symbol + ".fill")) symbol += ".fill";
        paintSymbol(p, symbol, disc.adjusted(11, 11, -11, -11), iconInk, m_selected ? kSymbolSemibold : kSymbolRegular);
        QFont font = interfaceFont(9.5, m_selected ? QFont::DemiBold : QFont::Medium);
        p.setFont(font);
        p.setPen(m_selected ? primary : mixed(secondary, primary, hover));
        ui::drawFittedInterfaceText(p, QRectF(0, 41, 60, 14), Qt::AlignCenter, QString::fromStdString(m_section.title),
                                    p.font(), 0.8);
    }
    void enterEvent(QEnterEvent*) override { setHovered(true); }
    void leaveEvent(QEvent*) override { setHovered(false); }

private:
    // The pointer's coming and going eases over the quick hover curve.
    void setHovered(bool hovered) {
        const double target = hovered ? 1 : 0;
        if (editorReduceMotion()) m_hover.jumpTo(target);
        else m_hover.setTarget(target);
        if (m_hover.isMoving()) m_tick.start();
        update();
    }

    EditorSidebar::Section m_section;
    bool m_selected = false;
    EasedValue m_hover{0};
    QTimer m_tick;
    EditorPressFeedback m_press;
};

// The rail column: it draws the selected tab's disc, which slides from tab to tab. The disc's
// place is a tab index (fractional while it slides), turned into a point from where the tabs
// stand when it paints, so a layout made later still puts it under its tab.
class EditorRail : public QWidget {
public:
    explicit EditorRail(QWidget* parent) : QWidget(parent) {
        m_tick.setInterval(int(kRailFrameSeconds * 1000));
        QObject::connect(&m_tick, &QTimer::timeout, this, [this] { stepMotion(kRailFrameSeconds); });
    }
    std::vector<QWidget*> tabs;
    // The disc heads for tab `index` (none: no disc); it slides there on the rail's spring
    // when `slides`, else it is there at once.
    void moveDiscTo(std::optional<std::size_t> index, bool slides) {
        m_hasDisc = index.has_value();
        if (index) {
            if (slides && m_placed) m_index.setTarget(double(*index));
            else m_index.jumpTo(double(*index));
            m_placed = true;
            if (m_index.isMoving()) m_tick.start();
        }
        update();
    }
    std::optional<QPointF> discCentre() const {
        if (!m_hasDisc || tabs.empty()) return std::nullopt;
        const auto centre = [this](std::size_t i) {
            return QRectF(EditorRailTab::discRect()).translated(tabs[i]->pos()).center();
        };
        if (tabs.size() == 1) return centre(0);
        // Between two neighbouring tabs (beyond the ends while the spring overshoots).
        const double v = m_index.value();
        const auto from = std::size_t(std::clamp(std::floor(v), 0.0, double(tabs.size() - 2)));
        const QPointF a = centre(from), b = centre(from + 1);
        return a + (b - a) * (v - double(from));
    }
    bool isMoving() const { return m_index.isMoving(); }
    void stepMotion(double seconds) {
        if (!m_index.step(seconds, kRailSpring)) m_tick.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto centre = discCentre();
        if (!centre) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tokens::textPrimary.resolve(this));
        const double r = EditorRailTab::discRect().width() / 2;
        p.drawEllipse(*centre, r, r);
    }

private:
    bool m_hasDisc = false;
    bool m_placed = false;
    SpringValue m_index{0};
    QTimer m_tick;
};

EditorSidebar::EditorSidebar(std::vector<Section> sections, std::string selection, bool docksLeading,
                             ContentFactory content, QWidget* parent)
    : QWidget(parent),
      m_sections(std::move(sections)),
      m_selection(std::move(selection)),
      m_docksLeading(docksLeading),
      m_factory(std::move(content)),
      m_panel(new InspectorPanelState(this)) {
    setFixedWidth(388);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(docksLeading ? 4 : 0, 10, docksLeading ? 0 : 10, 10);
    row->setSpacing(6);

    m_rail = new EditorRail(this);
    m_rail->setFixedWidth(60);
    auto* railStack = new QVBoxLayout(m_rail);
    railStack->setContentsMargins(0, kRailTop, 0, 0);
    railStack->setSpacing(kRailSpacing);
    m_railStack = railStack;
    for (const Section& section : m_sections) {
        auto* tab = new EditorRailTab(section, m_rail);
        tab->action = [this, id = section.id] {
            if (onSelect) onSelect(id);
        };
        m_tabs.push_back(tab);
        static_cast<EditorRail*>(m_rail)->tabs.push_back(tab);
        railStack->addWidget(tab);
    }
    railStack->addStretch(1);
    // Where the window is too short for all its tabs, the tabs first close up, and then the rail
    // scrolls, with a thin bar over its trailing edge that shows it does.
    auto* railScroll = new QScrollArea(this);
    railScroll->setObjectName("editorSidebarRailScroll");
    railScroll->setWidgetResizable(true);
    railScroll->setFrameShape(QFrame::NoFrame);
    railScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    railScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    railScroll->setFixedWidth(60);
    railScroll->setFocusPolicy(Qt::NoFocus);
    railScroll->setAutoFillBackground(false);
    railScroll->viewport()->setAutoFillBackground(false);
    railScroll->viewport()->setObjectName("editorSidebarRailViewport");
    railScroll->setStyleSheet(QStringLiteral("#editorSidebarRailScroll, #editorSidebarRailViewport "
                                             "{ background: transparent; }"));
    railScroll->setWidget(m_rail);
    m_rail->setAutoFillBackground(false);  // the scroll area turned it on
    m_railScroll = railScroll;
    railScroll->viewport()->installEventFilter(this);
    row->addWidget(railScroll);
    // A rail that scrolls shows a thin bar: hidden tabs below the fold were otherwise never found.
    m_railBar = new OverlayScrollBar(*railScroll->verticalScrollBar(), this);
    m_railBar->setObjectName("editorSidebarRailBar");

    auto* frame = new PanelFrame(this);
    m_panelFrame = frame;
    auto* panelStack = new QVBoxLayout(frame);
    panelStack->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(frame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame->scrollBar = new OverlayScrollBar(*m_scroll->verticalScrollBar(), frame);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    // A style sheet anywhere above would otherwise fill the viewport and the page with the
    // palette's window colour over the panel's own fill.
    m_scroll->setObjectName("editorSidebarScroll");
    m_scroll->viewport()->setObjectName("editorSidebarViewport");
    m_scroll->setStyleSheet(QStringLiteral("#editorSidebarScroll, #editorSidebarViewport, #editorSidebarPage "
                                           "{ background: transparent; }"));
    panelStack->addWidget(m_scroll);
    row->addWidget(frame, 1);
    m_rail->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    connect(m_panel, &InspectorPanelState::openPageChanged, this, &EditorSidebar::rebuild);
    rebuild();
    placeSelectionDisc(false);
}

const EditorSidebar::Section* EditorSidebar::selectedSection() const {
    for (const Section& section : m_sections)
        if (section.id == m_selection) return &section;
    return nullptr;
}

void EditorSidebar::setSelection(const std::string& id) {
    if (id == m_selection) return;
    m_selection = id;
    const QSignalBlocker block(m_panel);
    m_panel->setOpenPage(std::nullopt);
    rebuild();
    placeSelectionDisc(!editorReduceMotion());
}

void EditorSidebar::placeSelectionDisc(bool slides) {
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].id == m_selection) index = i;
    static_cast<EditorRail*>(m_rail)->moveDiscTo(index, slides);
    revealChosenTab();
}

void EditorSidebar::revealChosenTab() {
    const Section* chosen = selectedSection();
    const auto index = static_cast<std::size_t>(chosen - m_sections.data());
    if (!chosen || index >= m_tabs.size()) return;
    // A rail not laid out yet would scroll to where the tab seems to be in a sliver of a view,
    // and keep that offset, its top tab cut, once it has its height.
    QWidget* tab = m_tabs[index];
    m_revealsChosenTab = !m_railScroll->isVisible() || m_railScroll->viewport()->height() < tab->height();
    if (!m_revealsChosenTab) m_railScroll->ensureWidgetVisible(tab, 0, 6);
}

bool EditorSidebar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_railScroll->viewport() && event->type() == QEvent::Resize) {
        fitRail();
        if (m_revealsChosenTab) {
            // After the rail has been laid out in its new height.
            QMetaObject::invokeMethod(this, [this] { if (m_revealsChosenTab) revealChosenTab(); }, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EditorSidebar::fitRail() {
    const QWidget* viewport = m_railScroll->viewport();
    const int count = static_cast<int>(m_tabs.size());
    if (count > 1) {
        // The room the tabs leave between them in this height, never more than their own
        // spacing nor less than the closest they stand.
        const int free = viewport->height() - kRailTop - count * EditorRailTab::kHeight;
        m_railStack->setSpacing(std::clamp(free / (count - 1), kRailClosestSpacing, kRailSpacing));
    }
    // Over the rail's trailing edge, reaching into the gap beside the panel.
    constexpr int kEnds = 4;
    const QRect rail = m_railScroll->geometry();
    m_railBar->setGeometry(rail.right() - 3, rail.top() + kEnds, OverlayScrollBar::kWidth,
                           std::max(0, rail.height() - 2 * kEnds));
    m_railBar->raise();
}

std::optional<QPointF> EditorSidebar::selectionDiscCentre() const {
    return static_cast<const EditorRail*>(m_rail)->discCentre();
}

bool EditorSidebar::isRailMoving() const {
    if (static_cast<const EditorRail*>(m_rail)->isMoving()) return true;
    for (const EditorRailTab* tab : m_tabs)
        if (tab->isMoving()) return true;
    return false;
}

void EditorSidebar::stepRailMotion(double seconds) {
    static_cast<EditorRail*>(m_rail)->stepMotion(seconds);
    for (EditorRailTab* tab : m_tabs) tab->stepMotion(seconds);
}

double EditorSidebar::tabHover(std::size_t index) const {
    return index < m_tabs.size() ? m_tabs[index]->hover() : 0;
}


void EditorSidebar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && appearanceFor(this) != m_builtAppearance) rebuild();
}

void EditorSidebar::setPanelFill(std::optional<ColorToken> fill) {
    static_cast<PanelFrame*>(m_panelFrame)->fill = fill;
    m_panelFrame->update();
}

void EditorSidebar::rebuild() {
    m_builtAppearance = appearanceFor(this);
    for (std::size_t i = 0; i < m_tabs.size(); ++i) m_tabs[i]->setSelected(m_sections[i].id == m_selection);
    const Section* section = selectedSection();
    // A selection outside the sections has no title of its own: its id stands in.
    const Section fallback{m_selection, m_selection, ""};
    const Section& shown = section ? *section : fallback;

    auto* page = new QWidget;
    page->setObjectName("editorSidebarPage");
    page->setAutoFillBackground(false);
    // Never lower than its content asks: a panel taller than the column scrolls, so no control
    // is pressed below its own height on a small screen.
    page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(18, 2, 18, 14);
    stack->setSpacing(0);

    auto* header = new QWidget(page);
    // The title row, with the accessory laid over its trailing end.
    auto* headerGrid = new QGridLayout(header);
    headerGrid->setContentsMargins(0, 0, 0, 0);
    auto* headerRow = new QHBoxLayout;
    headerGrid->addLayout(headerRow, 0, 0);
    if (m_panel->openPage()) {
        headerRow->setContentsMargins(0, 14, 0, 6);
        auto* back = new PageBackButton(shown.title, header);
        back->setFont(interfaceFont(12.5, QFont::Medium));
        connect(back, &QAbstractButton::clicked, this, [this] {
            // The section comes back on the sidebar's spring: the page's picture fades over it.
            if (!m_pageFade) m_pageFade = new ChangeFade(m_panelFrame);
            m_pageFade->begin(kRailSpring, editorReduceMotion());
            m_panel->setOpenPage(std::nullopt);
        });
        headerRow->addWidget(back);
        headerRow->addStretch(1);
    } else {
        headerRow->setContentsMargins(0, 15, 0, 12);
        headerRow->setSpacing(8);
        auto* icon = new QLabel(header);
        icon->setFixedWidth(20);
        icon->setPixmap(symbolPixmap(shown.symbol, QSize(14, 14), tokens::textSecondary.resolve(this), devicePixelRatioF(),
                                     kSymbolMedium));
        headerRow->addWidget(icon);
        auto* title = new QLabel(QString::fromStdString(shown.title), header);
        title->setObjectName("sectionTitle");
        title->setFont(interfaceFont(15, QFont::DemiBold));
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, tokens::textPrimary.resolve(this));
        title->setPalette(palette);
        headerRow->addWidget(title);
        headerRow->addStretch(1);
    }
    stack->addWidget(header);

    m_panel->clearHeaderAccessory();
    InspectorContext context;
    context.groupsAsCards = true;
    context.sectionTitle = shown.title;
    context.panel = m_panel;
    if (m_factory) {
        if (QWidget* content = m_factory(shown, context)) {
            content->setParent(page);
            stack->addWidget(content);
        }
    }
    if (QWidget* accessory = m_panel->headerAccessory(); accessory && !m_panel->openPage()) {
        accessory->setParent(header);
        accessory->setFixedHeight(24);
        auto* corner = new QVBoxLayout;
        corner->setContentsMargins(0, 13, 0, 0);
        corner->addWidget(accessory);
        headerGrid->addLayout(corner, 0, 0, Qt::AlignTop | Qt::AlignRight);
        accessory->show();
    }
    stack->addStretch(1);
    m_header = header;
    // The old page may hold the control whose click switched the section: it goes once the
    // event is over.
    // Kept a child of the sidebar meanwhile, so it never outlives the sidebar (nor what its
    // controls point at).
    if (QWidget* old = m_scroll->takeWidget()) {
        old->setParent(this);
        old->hide();
        old->deleteLater();
    }
    m_content = page;
    m_scroll->setWidget(page);
    m_scroll->verticalScrollBar()->setValue(0);
}

}  // namespace ui
