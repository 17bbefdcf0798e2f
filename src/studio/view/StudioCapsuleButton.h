#pragma once

#include <optional>
#include <string>

#include <QPushButton>

#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorKitLogic.h"

namespace studio {

// A capsule with a symbol, a text and optionally a small chevron (a menu's face): the "Add"
// menu, the clip speed menu and "Export a Part" of the timeline toolbar (28 points high), and
// the header's Export. The ink is the primary text colour, or the accent while `setAccented`;
// the capsule is the ink at a low opacity and the whole click area; a look may give both its
// own. A menu set with `setMenu` opens on click. Disabled, it is drawn faint.
class StudioCapsuleButton final : public QPushButton {
    Q_OBJECT

public:
    struct Look {
        std::string symbol;
        double symbolSize = 11.5;
        double symbolWeight = ui::kSymbolSemibold;
        QFont font;
        bool chevron = false;
        double padding = 11;
        double spacing = 5;
        // Shrinks toward this while pressed; none: no press feedback.
        std::optional<double> pressedScale;
        int height = 28;
        std::optional<QColor> ink;   // none: primary, or the accent while accented
        std::optional<QColor> fill;  // none: the ink at a low opacity
        double disabledOpacity = ui::kEditorDisabledOpacity;
    };

    StudioCapsuleButton(Look look, QWidget* parent = nullptr);

    void setSymbol(std::string symbol);
    void setAccented(bool accented);
    [[nodiscard]] bool isAccented() const { return m_accented; }
    [[nodiscard]] const std::string& symbol() const { return m_look.symbol; }
    // The drawn colours: the ink and the capsule's fill.
    [[nodiscard]] QColor inkColor() const;
    [[nodiscard]] QColor fillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Look m_look;
    bool m_accented = false;
    ui::EditorPressFeedback m_press;
};

}  // namespace studio
