#include "ui/widgets/EditorShortcutsSheet.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/WindowScreenFit.h"
#include "ui/widgets/InspectorViews.h"

namespace ui {

namespace {

constexpr int kColumnWidth = 270;
constexpr int kColumnGap = 28;
constexpr int kMargin = 24;
constexpr int kHeaderGap = 18;
// A screen short of room takes the groups in up to this many columns before it scrolls them.
constexpr std::size_t kMostColumns = 4;

// One key cap: the text on a small rounded plate.
class KeyCap : public QWidget {
public:
    KeyCap(const std::string& text, QWidget* parent) : QWidget(parent), m_text(QString::fromStdString(text)) {
        setFont(numberFont(11.5, QFont::Medium));
        const int width = std::max(22, static_cast<int>(std::ceil(InterfaceTextMetrics(font()).horizontalAdvance(m_text))) + 12);
        setFixedSize(width, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = appearanceFor(this) == Appearance::dark;
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
        p.fillPath(plate, dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 15));
        QColor primary = tokens::textPrimary.resolve(this);
        QColor edge = primary;
        edge.setAlphaF(0.1);
        p.setPen(QPen(edge, 0.5));
        p.drawPath(plate);
        p.setPen(primary);
        drawInterfaceText(p, QRectF(rect()), Qt::AlignCenter, m_text, font());
    }

private:
    QString m_text;
};

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new InterfaceLabel(text, parent);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    return l;
}

// The groups side by side in `count` columns of 270, at their natural size.
QWidget* shortcutColumnsWidget(const std::vector<EditorShortcutGroup>& groups, std::size_t count,
                               const QColor& primary, const QColor& secondary) {
    auto* columns = new QWidget;
    auto* columnsRow = new QHBoxLayout(columns);
    columnsRow->setContentsMargins(0, 0, 0, 0);
    columnsRow->setSpacing(kColumnGap);
    columnsRow->setSizeConstraint(QLayout::SetFixedSize);
    for (const auto& column : shortcutColumns(groups, count)) {
        auto* columnWidget = new QWidget(columns);
        columnWidget->setFixedWidth(kColumnWidth);
        auto* columnLayout = new QVBoxLayout(columnWidget);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(18);
        for (const EditorShortcutGroup& group : column) {
            auto* groupLayout = new QVBoxLayout;
            groupLayout->setSpacing(7);
            groupLayout->addWidget(label(QString::fromStdString(group.title).toUpper(),
                                         interfaceFont(11, QFont::DemiBold), secondary, columnWidget));
            for (const EditorShortcut& shortcut : group.shortcuts) {
                auto* row = new QHBoxLayout;
                row->setSpacing(10);
                // A line longer than the column leaves wraps under itself rather than being cut.
                auto* action = label(QString::fromStdString(shortcut.action), interfaceFont(12.5, QFont::Normal),
                                     primary, columnWidget);
                action->setWordWrap(true);
                // The line takes the room the caps leave, so it wraps only where it must.
                row->addWidget(action, 1);
                addFlexibleSpace(row, 8);
                auto* caps = new QHBoxLayout;
                caps->setSpacing(3);
                for (const std::string& cap : keyCaps(shortcut.keys)) caps->addWidget(new KeyCap(cap, columnWidget));
                row->addLayout(caps);
                groupLayout->addLayout(row);
            }
            columnLayout->addLayout(groupLayout);
        }
        columnLayout->addStretch(1);
        columnsRow->addWidget(columnWidget, 0, Qt::AlignTop);
    }
    columns->adjustSize();
    return columns;
}

// The room for the sheet on the screen of `parent` (the main screen without one), inside the
// window manager's frame.
QSize roomFor(const QWidget* parent) {
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect work = screen->availableGeometry();
    return {work.width() - kUnknownWindowFrame.left() - kUnknownWindowFrame.right(),
            work.height() - kUnknownWindowFrame.top() - kUnknownWindowFrame.bottom()};
}

}  // namespace

EditorShortcutsSheet::EditorShortcutsSheet(std::string title, std::vector<EditorShortcutGroup> groups,
                                           QWidget* parent)
    : QDialog(parent), m_title(std::move(title)) {
    setWindowTitle(QString::fromStdString(m_title));
    setWindowModality(Qt::WindowModal);
    const QColor primary = tokens::textPrimary.resolve(parent ? parent : this);
    const QColor secondary = tokens::textSecondary.resolve(parent ? parent : this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(kHeaderGap);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    auto* heading = label(QString::fromStdString(m_title), interfaceFont(17, QFont::DemiBold), primary, this);
    header->addWidget(heading);
    header->addStretch(1);
    auto* done = new QPushButton(tr("Done"), this);
    done->setDefault(true);
    done->setAutoDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    outer->addLayout(header);

    // Two columns where the screen has room for them; on a short screen more, side by side as
    // far as its width allows, and the columns scroll when even those are too tall.
    const QSize room = roomFor(parent);
    const int headerHeight = std::max(heading->sizeHint().height(), done->sizeHint().height());
    const int chrome = 2 * kMargin + headerHeight + kHeaderGap;
    const ShortcutColumnsSize roomForColumns{room.width() - 2 * kMargin, room.height() - chrome};
    const ShortcutColumnsFit fit =
        room.isValid() ? fitShortcutColumns(
                             [&](std::size_t count) {
                                 QWidget* measured = shortcutColumnsWidget(groups, count, primary, secondary);
                                 const ShortcutColumnsSize size{measured->width(), measured->height()};
                                 delete measured;
                                 return size;
                             },
                             roomForColumns, kMostColumns)
                       : ShortcutColumnsFit{};
    QWidget* columns = shortcutColumnsWidget(groups, fit.columns, primary, secondary);
    if (fit.scrolls) {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("shortcutsScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(columns);
        scroll->widget()->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        const int bar = scroll->verticalScrollBar()->sizeHint().width();
        scroll->setFixedSize(columns->width() + bar, std::max(120, roomForColumns.height));
        outer->addWidget(scroll);
    } else {
        columns->setParent(this);
        outer->addWidget(columns);
    }
}

void EditorShortcutsSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed over its editor, the sheet's frame stays on the screen: never with its title bar
    // above the top of a short screen, or past an edge.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen || event->spontaneous()) return;
    const QRect fitted = fittedWindowGeometry(geometry(), kUnknownWindowFrame, {screen->availableGeometry()});
    if (fitted.topLeft() != geometry().topLeft()) move(fitted.topLeft() + (pos() - geometry().topLeft()));
}

}  // namespace ui
