#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

#include "annotation/engine/ShapeProps.h"
#include "ui/widgets/InspectorContext.h"

class QLineEdit;
class QToolButton;

namespace ui {
class IconChipTrack;
}

namespace annotation {

class AnnotationEditorModel;
class StyleSwatchGrid;
enum class TextAlignment : std::int64_t;

enum class TextStyleSegment { bold, italic, underline };
enum class TextAlignmentSegment { left, center, right, justified };

// The size a typed font size sets: the whole text (blanks around it aside) must be a finite
// number; rounded half away from zero and never below 9. Nothing for anything else.
std::optional<std::int64_t> typedFontSize(std::string_view text);
// The one selected alignment chip: a single selected text shape's own alignment (never
// justified), else the model's.
TextAlignmentSegment selectedAlignmentSegment(std::optional<TextAlign> selectedShape, TextAlignment model);
// The alignment the model stores for a chip.
TextAlignment textAlignment(TextAlignmentSegment segment);
// The menu name of a text family: "Pro", "Compact" or "Rounded".
std::string fontFamilyDisplayName(AnnoFontFamily family);

// The text section of the annotate panel: Font, Color, Size, Style and Align on one card.
// Each row shows the single selected text shape's style, else the style of new text, and a
// change sets the style of new text, remembers it and restyles that shape.
class AnnotationTextStyleControls : public QWidget {
    Q_OBJECT

public:
    AnnotationTextStyleControls(AnnotationEditorModel& model, const ui::InspectorContext& context,
                                QWidget* parent = nullptr);
    ~AnnotationTextStyleControls() override;

    QToolButton* fontButton() const { return m_font; }
    QLineEdit* sizeField() const { return m_size; }
    ui::IconChipTrack* styleTrack() const { return m_style; }
    ui::IconChipTrack* alignTrack() const { return m_align; }
    StyleSwatchGrid* swatches() const { return m_swatches; }

    void syncFontSizeText();
    void commitFontSizeText();
    void decreaseFontSize();
    void increaseFontSize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void chooseFamily(AnnoFontFamily family);
    void toggleStyle(TextStyleSegment segment);

    AnnotationEditorModel& m_model;
    QToolButton* m_font;
    StyleSwatchGrid* m_swatches;
    QLineEdit* m_size;
    ui::IconChipTrack* m_style;
    ui::IconChipTrack* m_align;
};

}  // namespace annotation
