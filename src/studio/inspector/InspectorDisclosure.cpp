#include "studio/inspector/InspectorDisclosure.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorKitLogic.h"

namespace studio {

namespace {

class DisclosureHeader : public QAbstractButton {
public:
    DisclosureHeader(const QString& title, const bool& open, QWidget* parent)
        : QAbstractButton(parent), m_open(open) {
        setText(title);
        setAccessibleName(title);
        setFocusPolicy(Qt::NoFocus);
        setFont(ui::interfaceFont(13, QFont::Normal));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(22);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 20, 22}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) p.setOpacity(ui::kEditorDisabledOpacity);
        const QColor primary = ui::tokens::textPrimary.resolve(this);
        const QRectF chevron(0, (height() - 10) / 2.0, 10, 10);
        p.save();
        p.translate(chevron.center());
        if (!m_open) p.rotate(-90);
        ui::paintSymbol(p, "chevron.down", QRectF(-5, -5, 10, 10),
                        ui::tokens::textSecondary.resolve(this), ui::kSymbolSemibold);
        p.restore();
        p.setPen(primary);
        p.drawText(QRectF(18, 0, width() - 18, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    const bool& m_open;
};

}  // namespace

InspectorDisclosure::InspectorDisclosure(const std::string& title, bool isOpen, QWidget* parent)
    : QWidget(parent), m_open(isOpen) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_header = new DisclosureHeader(QString::fromStdString(title), m_open, this);
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        if (onToggle) onToggle(!m_open);
    });
    column->addWidget(m_header);
    m_content = new QWidget(this);
    m_contentStack = new QVBoxLayout(m_content);
    m_contentStack->setContentsMargins(0, 0, 0, 0);
    m_contentStack->setSpacing(10);
    column->addWidget(m_content);
    m_content->setVisible(m_open);
}

void InspectorDisclosure::setOpen(bool open) {
    if (open == m_open) return;
    m_open = open;
    m_content->setVisible(open);
    m_header->update();
}

void InspectorDisclosure::addWidget(QWidget* widget) { m_contentStack->addWidget(widget); }

}  // namespace studio
