#include "library/view/LibrarySidebar.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/AccessibleSelection.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/RollingText.h"

namespace library {

namespace {

constexpr int kRowHeight = 30;
constexpr int kRowSpacing = 2;
constexpr int kSidebarWidth = 200;

QFont headingFont() {
    QFont font = ui::interfaceFont(10.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}
QFont titleFont(bool selected) { return ui::interfaceFont(13, selected ? QFont::DemiBold : QFont::Normal); }
QFont countFont() { return ui::numberFont(11.5, QFont::Medium); }

}  // namespace

LibrarySidebarHeading::LibrarySidebarHeading(QString title, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_title);
}

QSize LibrarySidebarHeading::sizeHint() const {
    // The text, then 4 below it.
    return {kSidebarWidth - 24, static_cast<int>(std::ceil(ui::InterfaceTextMetrics(headingFont()).height())) + 4};
}

void LibrarySidebarHeading::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ui::Appearance look = ui::appearanceFor(this);
    painter.setPen(ui::tokens::ink.resolve(look, 0.4));
    ui::drawInterfaceText(painter, QRectF(rect()).adjusted(10, 0, -10, -4), Qt::AlignLeft | Qt::AlignVCenter, shownText(),
                          headingFont());
}

LibrarySidebarRow::LibrarySidebarRow(QString title, std::string symbol, Tint tint, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_tint(std::move(tint)) {
    setText(title);
    ui::setAccessibleChoice(*this, [this] { return m_selected; }, 8);
    setFixedHeight(kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_hover = new ui::MotionAnimation([this](double) { update(); }, 0, this);
    // Without motion a new count simply replaces the old.
    m_countText = new ui::RollingText(ui::editorReduceMotion() ? nullptr : &ui::motionClock(), ui::snappySpring,
                                      ui::RollingText::Direction::countsUp, this);
    m_countText->setFont(countFont());
    m_countText->hide();
}

double LibrarySidebarRow::hoverAmount() const { return m_hover->value(); }

void LibrarySidebarRow::placeCount() {
    const QSize size = m_countText->sizeHint();
    m_countText->setGeometry(width() - 10 - size.width(), (height() - size.height()) / 2, size.width(), size.height());
}

void LibrarySidebarRow::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeCount();
}

QSize LibrarySidebarRow::sizeHint() const { return {kSidebarWidth - 24, kRowHeight}; }

void LibrarySidebarRow::setCount(int count) {
    if (count == m_count) return;
    m_count = count;
    // From 0 the count just appears; between shown counts the digits roll.
    if (count < 1) m_countText->setText(QString());
    else m_countText->setText(QString::number(count));
    m_countText->setVisible(count >= 1);
    placeCount();
    update();
}

void LibrarySidebarRow::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    ui::announceSelectedChanged(this);
    update();
}

void LibrarySidebarRow::enterEvent(QEnterEvent*) {
    m_hovered = true;
    m_hover->animateTo(1, ui::quickEase);
}

void LibrarySidebarRow::leaveEvent(QEvent*) {
    m_hovered = false;
    m_hover->animateTo(0, ui::quickEase);
}

void LibrarySidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::Appearance look = ui::appearanceFor(this);
    const QRectF r = QRectF(rect());
    // The hover highlight never shows on the selected row.
    const double fill = m_selected ? 0.12 : 0.05 * m_hover->value();
    if (fill > 0) {
        QPainterPath shape;
        shape.addRoundedRect(r, 8, 8);
        painter.fillPath(shape, ui::tokens::ink.resolve(look, fill));
    }
    // Symbol in an 18-wide frame, 9 to the title, 10 in from the edges.
    constexpr double kSymbol = 14;
    const QRectF frame(r.left() + 10, r.top(), 18, r.height());
    ui::paintSymbol(painter, m_symbol,
                    QRectF(frame.center().x() - kSymbol / 2, frame.center().y() - kSymbol / 2, kSymbol, kSymbol),
                    m_selected ? m_tint(look) : ui::tokens::ink.resolve(look, 0.6));
    double right = r.right() - 10;
    if (m_count >= 1) {
        m_countText->setColor(ui::tokens::ink.resolve(look, 0.42));
        right = m_countText->geometry().left() - 4;
    }
    painter.setFont(titleFont(m_selected));
    painter.setPen(ui::tokens::ink.resolve(look, m_selected ? 1.0 : 0.8));
    const QRectF title(frame.right() + 9, r.top(), std::max(0.0, right - frame.right() - 9), r.height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(title.width())));
}

LibrarySidebar::LibrarySidebar(CaptureLibraryModel& model, LibraryWindowState& windowState, LibraryLayout layout,
                               double topInset, std::function<void()> showSettingsSurface, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_windowState(windowState),
      m_layout(layout),
      m_showSettingsSurface(std::move(showSettingsSurface)) {
    setFixedWidth(kSidebarWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, static_cast<int>(topInset), 12, 16);
    column->setSpacing(kRowSpacing);
    m_heading = new LibrarySidebarHeading(QStringLiteral("Captures"), this);
    column->addWidget(m_heading);
    for (const CaptureLibraryFilter filter : kAllCaptureLibraryFilters) {
        LibrarySidebarRow::Tint tint = [filter](ui::Appearance look) {
            return filter == CaptureLibraryFilter::all ? ui::tokens::ink.resolve(look, 0.6) : kindTint(filter);
        };
        m_rows.push_back(new LibrarySidebarRow(QString::fromStdString(filterTitle(filter)), filterSymbol(filter),
                                               std::move(tint), this));
    }
    m_rows.push_back(new LibrarySidebarRow(QStringLiteral("Settings"), "gearshape",
                                           [](ui::Appearance look) { return ui::tokens::accent.resolve(look); }, this));
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (static_cast<int>(i) == kSettingsRow) column->addStretch(1);
        if (static_cast<int>(i) == kSettingsRow) column->addSpacing(16);
        column->addWidget(m_rows[i]);
        connect(m_rows[i], &QAbstractButton::clicked, this, [this, i] { activate(static_cast<int>(i)); });
    }
    connect(&m_model, &CaptureLibraryModel::countsChanged, this, &LibrarySidebar::refresh);
    connect(&m_model, &CaptureLibraryModel::filterChanged, this, &LibrarySidebar::refresh);
    connect(&m_windowState, &LibraryWindowState::pageChanged, this, &LibrarySidebar::refresh);
    refresh();
}

bool LibrarySidebar::isRowSelected(int row) const {
    const bool settingsShown = m_layout == LibraryLayout::window && !m_windowState.page().showsCaptures();
    if (row == kSettingsRow) return settingsShown;
    if (settingsShown) return false;
    return m_model.filter().value_or(CaptureLibraryFilter::all) == kAllCaptureLibraryFilters[row];
}

void LibrarySidebar::refresh() {
    const auto& counts = m_model.counts();
    for (int row = 0; row <= kSettingsRow; ++row) {
        m_rows[static_cast<std::size_t>(row)]->setSelected(isRowSelected(row));
        if (row == kSettingsRow) continue;
        const auto found = counts.find(kAllCaptureLibraryFilters[row]);
        m_rows[static_cast<std::size_t>(row)]->setCount(found == counts.end() ? 0 : found->second);
    }
}

void LibrarySidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ui::Appearance look = ui::appearanceFor(this);
    painter.fillRect(rect(), ui::tokens::ink.resolve(look, 0.035));
    // The hairline on the right edge.
    painter.fillRect(QRectF(width() - 0.5, 0, 0.5, height()), ui::tokens::ink.resolve(look, 0.08));
}

void LibrarySidebar::activate(int row) {
    if (row == kSettingsRow) {
        if (m_layout == LibraryLayout::window) {
            m_windowState.showSettings();
        } else if (m_showSettingsSurface) {
            // The sheet has no Settings page: the notch opens its own.
            m_showSettingsSurface();
        }
        return;
    }
    m_model.setFilter(kAllCaptureLibraryFilters[row]);
    if (!m_windowState.page().showsCaptures()) m_windowState.showCaptures();
}

}  // namespace library
