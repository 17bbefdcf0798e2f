#include "ui/widgets/EditorShortcutsSheet.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"

namespace ui {

namespace {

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
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    return l;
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
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(18);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    header->addWidget(label(QString::fromStdString(m_title), interfaceFont(17, QFont::DemiBold), primary, this));
    header->addStretch(1);
    auto* done = new QPushButton(tr("Done"), this);
    done->setDefault(true);
    done->setAutoDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done);
    outer->addLayout(header);

    auto* columnsRow = new QHBoxLayout;
    columnsRow->setSpacing(28);
    for (const auto& column : shortcutColumns(groups)) {
        auto* columnWidget = new QWidget(this);
        columnWidget->setFixedWidth(270);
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
                auto* action = label(QString::fromStdString(shortcut.action), interfaceFont(13, QFont::Normal),
                                     primary, columnWidget);
                action->setWordWrap(true);
                // The line takes the room the caps leave, so it wraps only where it must.
                row->addWidget(action, 1);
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
    outer->addLayout(columnsRow);
}

}  // namespace ui
