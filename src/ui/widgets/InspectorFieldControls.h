#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QColorDialog>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QWidget>


class QPainter;

namespace ui {

// The fill and hairline that make content read as an inspector field: white at 0.055 with a
// 0.1 outline in the dark, black at 0.035 with a 0.08 outline in the light.
void paintInspectorFieldChrome(QPainter& painter, const QRectF& rect, double cornerRadius, const QWidget* context);

// A container drawn as an inspector field, at a fixed height when one is given (otherwise its
// content's own). The content goes into `setContent`, filling the field.
class InspectorField : public QWidget {
    Q_OBJECT

public:
    InspectorField(std::optional<int> height, double cornerRadius, QWidget* parent = nullptr);
    void setContent(QWidget* content);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_cornerRadius;
};

// The font of the text inside inspector fields: 11, medium. Made once.
const QFont& inspectorFieldFont();

// The one colour panel of the program: a non-modal colour dialog without an opacity control,
// shared by every editor window. Only the last presenter receives the colours picked, for as
// long as its `context` lives (also after the panel was closed and opened again elsewhere).
// Main thread only; made on first use and kept for the life of the process.
class AnnotationColorPanelBridge : public QObject {
    Q_OBJECT

public:
    static AnnotationColorPanelBridge& shared();

    // Shows the panel on `color` and hands every colour picked from now on to `onChange`,
    // replacing the closure of the previous presenter; nothing is called once `context` is gone.
    void present(const QColor& color, QObject* context, std::function<void(const QColor&)> onChange);
    // The panel (made on the first `present`); none before.
    QColorDialog* panel() const { return m_panel; }
    // What the panel sends on every change of its colour.
    void colorDidChange(const QColor& color);

private:
    using QObject::QObject;
    QPointer<QColorDialog> m_panel;
    QPointer<QObject> m_context;
    std::function<void(const QColor&)> m_onChange;
};

}  // namespace ui
