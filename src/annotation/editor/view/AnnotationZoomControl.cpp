#include "annotation/editor/view/AnnotationZoomControl.h"

#include <cmath>
#include <limits>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "annotation/editor/AnnotationCanvasViewport.h"
#include "annotation/editor/AnnotationEditorModel.h"
#include "foundation/Numbers.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorCircleButton.h"
#include "ui/widgets/InspectorViews.h"

namespace annotation {

namespace {

// The percentage behind which the zoom menu opens. Its text takes the primary text colour of
// the appearance at each paint: a colour kept in the button's palette would stay behind when
// the desktop switches appearance under an open window. A new percentage counts up (or down)
// from the one before; `text()` is the new one at once.
class ZoomPercentButton final : public QToolButton {
public:
    explicit ZoomPercentButton(QWidget* parent)
        : QToolButton(parent), m_count(new ui::MotionAnimation([this](double) { update(); }, 0, this)) {}

    void setPercent(const QString& text) {
        const bool first = this->text().isEmpty();
        setText(text);
        const double percent = QStringView(text).chopped(1).toDouble();
        if (first) m_count->jumpTo(percent);
        else m_count->animateTo(percent, ui::snappySpring, ui::editorReduceMotion());
        update();
    }

    // The percentage as drawn now, while it counts.
    QString shownText() const {
        return m_count->isMoving() ? QString::number(foundation::roundedWhole(m_count->value())) + QLatin1Char('%') : text();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(ui::tokens::textPrimary.resolve(this));
        p.drawText(rect(), Qt::AlignCenter, shownText());
    }

private:
    ui::MotionAnimation* m_count;
};

}  // namespace

ZoomControlState zoomControlState(const AnnotationCanvasViewport& viewport) {
    ZoomControlState state;
    if (!viewport.layout) {
        state.percentText = "100%";
        return state;
    }
    const double percent = viewport.layout->displayScale * viewport.scale * 100;
    state.percentText = std::to_string(foundation::roundedWhole(percent)) + "%";
    state.canZoomOut = viewport.scale > viewport.minScale();
    state.canZoomIn = viewport.scale < viewport.maxScale();
    return state;
}

AnnotationZoomControl::AnnotationZoomControl(AnnotationEditorModel& model, QWidget* parent)
    : ui::EditorCapsule(3, parent), m_model(model) {
    const auto step = ui::EditorCircleButton::zoomStepStyle();
    m_out = new ui::EditorCircleButton("minus", "Zoom Out  Ctrl+\u2212", step, this);
    m_in = new ui::EditorCircleButton("plus", "Zoom In  Ctrl++", step, this);
    connect(m_out, &QAbstractButton::clicked, this, [this] { m_model.zoomOut(); });
    connect(m_in, &QAbstractButton::clicked, this, [this] { m_model.zoomIn(); });

    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("Zoom In"), QKeySequence(Qt::CTRL | Qt::Key_Plus), this, [this] { m_model.zoomIn(); });
    m_menu->addAction(QStringLiteral("Zoom Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus), this, [this] { m_model.zoomOut(); });
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Fit Canvas"), QKeySequence(Qt::CTRL | Qt::Key_1), this, [this] { m_model.zoomToFit(); });
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("50%"), this, [this] { m_model.setZoomPercent(50); });
    m_menu->addAction(QStringLiteral("100%"), QKeySequence(Qt::CTRL | Qt::Key_0), this, [this] { m_model.setZoomPercent(100); });
    m_menu->addAction(QStringLiteral("200%"), this, [this] { m_model.setZoomPercent(200); });
    // The shortcuts are shown in the menu; the editor's key monitor answers the keys.
    for (QAction* action : m_menu->actions()) action->setShortcutContext(Qt::WidgetShortcut);

    m_menuButton = new ZoomPercentButton(this);
    m_menuButton->setMenu(m_menu);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setToolTip(QStringLiteral("Zoom  Ctrl+0 actual size, Ctrl+1 fit"));
    m_menuButton->setFont(ui::fontCounter());
    m_menuButton->setFixedHeight(26);
    m_menuButton->setMinimumWidth(40);
    m_menuButton->setFocusPolicy(Qt::NoFocus);
    m_menuButton->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; padding: 0 4px; background: transparent; }"
        "QToolButton::menu-indicator { image: none; width: 0; }"));

    row()->addWidget(m_out);
    row()->addWidget(m_menuButton);
    row()->addWidget(m_in);
    connect(&m_model, &AnnotationEditorModel::propertyChanged, this, [this](EditorProperty property) {
        if (property == EditorProperty::canvasViewport) refresh();
    });
    refresh();
}

QString AnnotationZoomControl::shownPercentText() const {
    return static_cast<const ZoomPercentButton*>(m_menuButton)->shownText();
}

void AnnotationZoomControl::refresh() {
    const ZoomControlState state = zoomControlState(m_model.canvasViewport());
    static_cast<ZoomPercentButton*>(m_menuButton)->setPercent(QString::fromStdString(state.percentText));
    m_out->setEnabled(state.canZoomOut);
    m_in->setEnabled(state.canZoomIn);
    const auto actions = m_menu->actions();
    actions.at(0)->setEnabled(state.canZoomIn);
    actions.at(1)->setEnabled(state.canZoomOut);
}

EditorShortcutsButton::EditorShortcutsButton(std::function<void()> action, QWidget* parent)
    : ui::EditorCapsule(3, parent) {
    m_button = new ui::EditorCircleButton("keyboard", "Keyboard Shortcuts  Ctrl+/",
                                          ui::EditorCircleButton::zoomStepStyle(), this);
    m_button->setAccessibleName(QStringLiteral("Keyboard Shortcuts"));
    connect(m_button, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
    row()->addWidget(m_button);
}

CropResolutionBadge::CropResolutionBadge(QWidget* parent) : ui::EditorCapsule(12, parent) {
    m_label = new ui::TokenLabel(QString(), ui::tokens::textSecondary, this);
    m_label->setFont(ui::fontCounter());
    m_label->setFixedHeight(26);
    setToolTip(QStringLiteral("Crop size"));
    row()->addWidget(m_label);
}

std::string CropResolutionBadge::text(QSizeF size) {
    // Fractions are dropped; a size beyond whole numbers shows its nearest end.
    const auto whole = [](double v) -> std::int64_t {
        if (!std::isfinite(v)) return std::isnan(v) ? 0 : foundation::roundedWhole(v);
        return foundation::roundedWhole(std::trunc(v));
    };
    return std::to_string(whole(size.width())) + " \u00D7 " + std::to_string(whole(size.height())) + " px";
}

void CropResolutionBadge::setPixelSize(QSizeF size) { m_label->setText(QString::fromStdString(text(size))); }

QString CropResolutionBadge::shownText() const { return m_label->text(); }

}  // namespace annotation
