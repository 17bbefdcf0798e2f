#include "ui/widgets/InspectorFieldControls.h"

#include <QApplication>
#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/DesignTokens.h"

namespace ui {

void paintInspectorFieldChrome(QPainter& p, const QRectF& rect, double cornerRadius, const QWidget* context) {
    const bool dark = isDark(context);
    const QColor base = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius, cornerRadius);
    p.fillPath(shape, alpha(base, dark ? 0.055 : 0.035));
    p.setPen(QPen(alpha(base, dark ? 0.1 : 0.08), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
}

InspectorField::InspectorField(std::optional<int> height, double cornerRadius, QWidget* parent)
    : QWidget(parent), m_cornerRadius(cornerRadius) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    if (height) setFixedHeight(*height);
}

void InspectorField::setContent(QWidget* content) {
    content->setParent(this);
    layout()->addWidget(content);
}

void InspectorField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintInspectorFieldChrome(p, QRectF(rect()), m_cornerRadius, this);
}

const QFont& inspectorFieldFont() {
    static const QFont font = interfaceFont(11, QFont::Medium);
    return font;
}

AnnotationColorPanelBridge& AnnotationColorPanelBridge::shared() {
    static auto* bridge = new AnnotationColorPanelBridge(qApp);
    return *bridge;
}

void AnnotationColorPanelBridge::present(const QColor& color, QObject* context,
                                         std::function<void(const QColor&)> onChange) {
    if (!m_panel) {
        m_panel = new QColorDialog;
        m_panel->setAttribute(Qt::WA_DeleteOnClose, false);
        m_panel->setWindowTitle(QStringLiteral("Colors"));
        m_panel->setModal(false);
        connect(m_panel, &QColorDialog::currentColorChanged, this, &AnnotationColorPanelBridge::colorDidChange);
    }
    m_panel->setOption(QColorDialog::ShowAlphaChannel, false);
    m_panel->setOption(QColorDialog::NoButtons, true);
    // Setting the starting colour is not a pick: the new presenter is installed afterwards.
    m_onChange = nullptr;
    m_panel->setCurrentColor(color);
    m_context = context;
    m_onChange = std::move(onChange);
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void AnnotationColorPanelBridge::colorDidChange(const QColor& color) {
    if (!m_onChange || !m_context) return;
    m_onChange(color);
}

}  // namespace ui
