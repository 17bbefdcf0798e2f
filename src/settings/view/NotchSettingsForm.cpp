#include "settings/view/NotchSettingsForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

#include "ui/DesignTokens.h"
#include "ui/widgets/InspectorViews.h"

namespace settings::form {

QColor inkFor(const QWidget* widget, double opacity) {
    return ui::tokens::ink.resolve(ui::appearanceFor(widget), opacity);
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    if (palette.color(QPalette::WindowText) == color) return;
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QFont textFont(double pixels, QFont::Weight weight) {
    return ui::interfaceFont(pixels, weight);
}

SettingsPage::SettingsPage(bool embedded, QWidget* parent) : QWidget(parent), m_embedded(embedded) {}

void SettingsPage::paintEvent(QPaintEvent*) {
    if (!m_embedded) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(inkFor(this, 0.045));
    painter.drawRoundedRect(bounds, 16, 16);
    QPen pen(inkFor(this, 0.07), 0.5);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), 15.75, 15.75);
}

GroupedForm::GroupedForm(QWidget* parent) : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(14, 6, 14, 6);
    m_layout->setSpacing(0);
}

void GroupedForm::addRow(QWidget* row) {
    auto* holder = new QWidget(this);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 8, 0, 8);
    holderLayout->addWidget(row);
    m_layout->addWidget(holder);
    m_holders.push_back(holder);
}

void GroupedForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(inkFor(this, 0.04));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
    painter.setPen(QPen(inkFor(this, 0.08), 0.5));
    for (std::size_t i = 1; i < m_holders.size(); ++i) {
        if (!m_holders[i]->isVisible()) continue;
        const double y = m_holders[i]->geometry().top();
        painter.drawLine(QPointF(14, y), QPointF(width() - 14, y));
    }
}

GroupedForm* formOf(QWidget* form) { return static_cast<GroupedForm*>(form); }

namespace {

// A line that wraps: as high as its words take at the width it is given. The form lays its
// rows out by their size hints, which don't follow the width, so the label sets its own height.
class WrappedText final : public ui::InterfaceLabel {
public:
    WrappedText(const QString& text, QWidget* parent) : ui::InterfaceLabel(text, parent) {
        setWordWrap(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        ui::InterfaceLabel::resizeEvent(event);
        if (const int height = heightForWidth(width()); height > 0 && height != this->height()) setFixedHeight(height);
    }
};

}  // namespace

QVBoxLayout* rowText(QWidget* row, const QString& title, const std::vector<QString>& details,
                     std::vector<QLabel*>& labels) {
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addStretch(1);
    auto* titleLabel = new QLabel(title, row);
    titleLabel->setFont(textFont(13, QFont::Normal));
    titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(titleLabel);
    labels.push_back(titleLabel);
    for (const QString& detail : details) {
        auto* detailLabel = new WrappedText(detail, row);
        detailLabel->setFont(textFont(11.5, QFont::Normal));
        column->addWidget(detailLabel);
        labels.push_back(detailLabel);
    }
    column->addStretch(1);
    return column;
}

QWidget* labelledRow(const QString& title, const QString& detail, QWidget* value, std::vector<QLabel*>& primary,
                     std::vector<QLabel*>& secondary) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(14);
    std::vector<QLabel*> labels;
    QVBoxLayout* column = rowText(row, title, detail.isEmpty() ? std::vector<QString>{} : std::vector{detail}, labels);
    primary.push_back(labels.front());
    secondary.insert(secondary.end(), labels.begin() + 1, labels.end());
    layout->addLayout(column, 1);
    layout->addSpacing(8);
    layout->addWidget(value, 0, Qt::AlignVCenter | Qt::AlignRight);
    return row;
}

}  // namespace settings::form
