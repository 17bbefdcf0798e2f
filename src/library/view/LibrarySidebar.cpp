#include "library/view/LibrarySidebar.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/SymbolIcons.h"

namespace library {

namespace {

constexpr double kRowHeight = 30;
constexpr double kRowSpacing = 2;
constexpr double kHeadingHeight = 28;

}  // namespace

LibrarySidebar::LibrarySidebar(CaptureLibraryModel& model, LibraryWindowState& windowState, LibraryLayout layout,
                               double topInset, std::function<void()> showSettingsSurface, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_windowState(windowState),
      m_layout(layout),
      m_topInset(topInset),
      m_showSettingsSurface(std::move(showSettingsSurface)) {
    setFixedWidth(200);
    setMouseTracking(true);
    const auto repaint = [this] { update(); };
    connect(&m_model, &CaptureLibraryModel::countsChanged, this, repaint);
    connect(&m_model, &CaptureLibraryModel::filterChanged, this, repaint);
    connect(&m_windowState, &LibraryWindowState::pageChanged, this, repaint);
}

QRectF LibrarySidebar::rowRect(int row) const {
    const double width = 200 - 24;
    if (row == kSettingsRow) return {12, height() - 16 - kRowHeight, width, kRowHeight};
    return {12, m_topInset + kHeadingHeight + row * (kRowHeight + kRowSpacing), width, kRowHeight};
}

bool LibrarySidebar::isRowSelected(int row) const {
    const bool settingsShown = m_layout == LibraryLayout::window && !m_windowState.page().showsCaptures();
    if (row == kSettingsRow) return settingsShown;
    if (settingsShown) return false;
    return m_model.filter().value_or(CaptureLibraryFilter::all) == kAllCaptureLibraryFilters[row];
}

void LibrarySidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::Appearance look = ui::appearanceFor(this);
    painter.fillRect(rect(), ui::tokens::ink.resolve(look, 0.035));
    // The hairline on the right edge.
    painter.fillRect(QRectF(width() - 0.5, 0, 0.5, height()), ui::tokens::ink.resolve(look, 0.08));

    QFont heading = ui::interfaceFont(11, QFont::DemiBold);
    painter.setFont(heading);
    painter.setPen(ui::tokens::ink.resolve(look, 0.45));
    painter.drawText(QRectF(20, m_topInset, 160, kHeadingHeight - 4), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Captures"));

    QFont rowFont = ui::interfaceFont(13, QFont::Normal);
    for (int row = 0; row <= kSettingsRow; ++row) {
        const QRectF r = rowRect(row);
        const bool selected = isRowSelected(row);
        if (selected || m_hoveredRow == row) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(selected ? ui::tokens::ink.resolve(look, 0.09) : ui::tokens::ink.resolve(look, 0.05));
            painter.drawRoundedRect(r, 7, 7);
        }
        std::string title;
        std::string symbol;
        QColor tint;
        int count = 0;
        if (row == kSettingsRow) {
            title = "Settings";
            symbol = "gearshape";
            tint = ui::tokens::accent.resolve(look);
        } else {
            const CaptureLibraryFilter filter = kAllCaptureLibraryFilters[row];
            title = filterTitle(filter);
            symbol = filterSymbol(filter);
            tint = filter == CaptureLibraryFilter::all ? ui::tokens::ink.resolve(look, 0.6) : kindTint(filter);
            const auto found = m_model.counts().find(filter);
            count = found == m_model.counts().end() ? 0 : found->second;
        }
        ui::paintSymbol(painter, symbol, QRectF(r.left() + 8, r.center().y() - 7, 14, 14), tint);
        rowFont.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        painter.setFont(rowFont);
        painter.setPen(ui::tokens::ink.resolve(look, selected ? 1.0 : 0.85));
        painter.drawText(r.adjusted(30, 0, -36, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(title));
        if (count >= 1) {
            const QFont countFont = ui::numberFont(11.5, QFont::Medium);
            painter.setPen(ui::tokens::ink.resolve(look, 0.5));
            ui::drawInterfaceText(painter, r.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter,
                                  QString::number(count), countFont);
        }
    }
}

void LibrarySidebar::activate(int row) {
    if (row == kSettingsRow) {
        if (m_layout == LibraryLayout::window) {
            m_windowState.showSettings();
        } else if (m_showSettingsSurface) {
            m_showSettingsSurface();  // the Library's page is left alone
        }
        return;
    }
    m_model.setFilter(kAllCaptureLibraryFilters[row]);
    if (!m_windowState.page().showsCaptures()) m_windowState.showCaptures();
}

void LibrarySidebar::mousePressEvent(QMouseEvent* event) {
    for (int row = 0; row <= kSettingsRow; ++row) {
        if (rowRect(row).contains(event->position())) {
            activate(row);
            return;
        }
    }
}

void LibrarySidebar::mouseMoveEvent(QMouseEvent* event) {
    std::optional<int> hovered;
    for (int row = 0; row <= kSettingsRow; ++row) {
        if (rowRect(row).contains(event->position())) hovered = row;
    }
    if (hovered == m_hoveredRow) return;
    m_hoveredRow = hovered;
    update();
}

void LibrarySidebar::leaveEvent(QEvent*) {
    m_hoveredRow.reset();
    update();
}

}  // namespace library
