#include "annotation/editor/view/AnnotationTextStyleControls.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <utility>

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QAbstractButton>
#include <QToolButton>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/view/StyleSwatchGrid.h"
#include "annotation/engine/QtTextMeasurer.h"
#include "foundation/Numbers.h"
#include "ui/DesignTokens.h"
#include "ui/MonospacedDigits.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/IconChipTrack.h"
#include "ui/widgets/InspectorViews.h"

namespace annotation {

namespace {

constexpr AnnoFontFamily kFamilies[] = {AnnoFontFamily::pro, AnnoFontFamily::compact, AnnoFontFamily::rounded};
constexpr TextStyleSegment kStyles[] = {TextStyleSegment::bold, TextStyleSegment::italic, TextStyleSegment::underline};
constexpr TextAlignmentSegment kAlignments[] = {TextAlignmentSegment::left, TextAlignmentSegment::center,
                                               TextAlignmentSegment::right, TextAlignmentSegment::justified};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A row of the card: the title, room, and the control at the end.
QWidget* cardRow(const char* title, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(10);
    auto* label = new ui::TokenLabel(QString::fromUtf8(title), ui::tokens::textPrimary, row);
    label->setFont(ui::interfaceFont(13, QFont::Normal));
    line->addWidget(label);
    line->addStretch(1);
    line->addSpacing(8);
    control->setParent(row);
    line->addWidget(control);
    return row;
}

// The soft stepper's background.
class StepperBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 9, 9);
        p.fillPath(box, ui::alpha(ui::tokens::textPrimary.resolve(this), 0.05));
    }
};

// Minus or plus of the size stepper: the symbol in the secondary ink in a 26 × 24 frame that
// takes clicks as a whole, shrinking while pressed; no hover tint.
class StepperButton final : public QAbstractButton {
public:
    StepperButton(std::string symbol, const QString& help, QWidget* parent)
        : QAbstractButton(parent), m_symbol(std::move(symbol)), m_press(0.9, this) {
        setToolTip(help);
        setAccessibleName(help);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(26, 24);
        m_press.follow(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(rect());
        m_press.applyTo(p, frame.center());
        ui::paintSymbol(p, m_symbol, QRectF(frame.center() - QPointF(5, 5), QSizeF(10, 10)),
                        ui::tokens::textSecondary.resolve(this), ui::kSymbolBold);
    }

private:
    std::string m_symbol;
    ui::EditorPressFeedback m_press;
};

// The typed size: filled with the primary ink at 0.06 while it has the focus.
class SizeField final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (hasFocus()) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath fill;
            fill.addRoundedRect(QRectF(rect()), 7, 7);
            p.fillPath(fill, ui::alpha(ui::tokens::textPrimary.resolve(this), 0.06));
        }
        QLineEdit::paintEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        update();
    }
};

}  // namespace

std::optional<std::int64_t> typedFontSize(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return std::max<std::int64_t>(foundation::roundedWhole(value), 9);
}

TextAlignmentSegment selectedAlignmentSegment(std::optional<TextAlign> selectedShape, TextAlignment model) {
    if (selectedShape) {
        switch (*selectedShape) {
            case TextAlign::start: return TextAlignmentSegment::left;
            case TextAlign::middle: return TextAlignmentSegment::center;
            case TextAlign::end: return TextAlignmentSegment::right;
        }
    }
    switch (model) {
        case TextAlignment::right: return TextAlignmentSegment::right;
        case TextAlignment::center: return TextAlignmentSegment::center;
        case TextAlignment::justified: return TextAlignmentSegment::justified;
        default: return TextAlignmentSegment::left;
    }
}

TextAlignment textAlignment(TextAlignmentSegment segment) {
    switch (segment) {
        case TextAlignmentSegment::center: return TextAlignment::center;
        case TextAlignmentSegment::right: return TextAlignment::right;
        case TextAlignmentSegment::justified: return TextAlignment::justified;
        case TextAlignmentSegment::left: break;
    }
    return TextAlignment::left;
}

std::string fontFamilyDisplayName(AnnoFontFamily family) {
    switch (family) {
        case AnnoFontFamily::compact: return "Compact";
        case AnnoFontFamily::rounded: return "Rounded";
        case AnnoFontFamily::pro: break;
    }
    return "Pro";
}

AnnotationTextStyleControls::AnnotationTextStyleControls(AnnotationEditorModel& model,
                                                         const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* card = new ui::InspectorCard(context, this);
    stack->addWidget(card);

    m_font = new QToolButton(card);
    m_font->setPopupMode(QToolButton::InstantPopup);
    m_font->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_font->setLayoutDirection(Qt::RightToLeft);  // the chevron after the name
    m_font->setAutoRaise(true);
    m_font->setFocusPolicy(Qt::NoFocus);
    m_font->setToolTip(QStringLiteral("Font family"));
    m_font->setFont(ui::interfaceFont(13, QFont::Normal));
    m_font->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"
                                         "QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(m_font);
    for (AnnoFontFamily family : kFamilies) {
        QAction* item = menu->addAction(QString::fromStdString(fontFamilyDisplayName(family)));
        item->setCheckable(true);
        // A family whose face is missing would draw as Pro: it is not offered.
        item->setVisible(hasOwnFace(family));
        connect(item, &QAction::triggered, this, [this, family] { chooseFamily(family); });
    }
    m_font->setMenu(menu);
    card->addRow(cardRow("Font", m_font, card));

    auto* colour = new QWidget(card);
    auto* colourStack = new QVBoxLayout(colour);
    colourStack->setContentsMargins(0, 10, 0, 10);
    colourStack->setSpacing(8);
    auto* colourTitle = new ui::TokenLabel(QStringLiteral("Color"), ui::tokens::textPrimary, colour);
    colourTitle->setFont(ui::interfaceFont(13, QFont::Normal));
    colourStack->addWidget(colourTitle);
    m_swatches = new StyleSwatchGrid(colour);
    m_swatches->onSelect = [this](const AnnotationSwatch& swatch) { m_model.setSwatch(swatch); };
    colourStack->addWidget(m_swatches);
    card->addRow(colour);

    auto* stepper = new StepperBox(card);
    auto* steps = new QHBoxLayout(stepper);
    steps->setContentsMargins(2, 2, 2, 2);
    steps->setSpacing(0);
    auto* minus = new StepperButton("minus", QStringLiteral("Smaller"), stepper);
    auto* plus = new StepperButton("plus", QStringLiteral("Bigger"), stepper);
    m_size = new SizeField(stepper);
    m_size->setAccessibleName(QStringLiteral("Size"));
    m_size->setFrame(false);
    m_size->setAlignment(Qt::AlignCenter);
    m_size->setFont(ui::monospacedDigits(ui::interfaceFont(12.5, QFont::DemiBold)));
    m_size->setFixedSize(34, 24);
    m_size->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_size->installEventFilter(this);
    connect(minus, &QAbstractButton::clicked, this, &AnnotationTextStyleControls::decreaseFontSize);
    connect(plus, &QAbstractButton::clicked, this, &AnnotationTextStyleControls::increaseFontSize);
    steps->addWidget(minus);
    steps->addWidget(m_size);
    steps->addWidget(plus);
    card->addRow(cardRow("Size", stepper, card));

    QFont bold = ui::interfaceFont(12, QFont::Bold);
    QFont italic = ui::interfaceFont(12, QFont::Normal);
    italic.setFamily(QStringLiteral("DejaVu Serif"));
    italic.setItalic(true);
    QFont underline = ui::interfaceFont(12, QFont::Normal);
    underline.setUnderline(true);
    m_style = new ui::IconChipTrack({{.text = "B", .font = bold, .help = "Bold"},
                                     {.text = "I", .font = italic, .help = "Italic"},
                                     {.text = "U", .font = underline, .help = "Underline"}},
                                    card);
    m_style->onTap = [this](int index) { toggleStyle(kStyles[index]); };
    card->addRow(cardRow("Style", m_style, card));

    m_align = new ui::IconChipTrack({{.symbol = "text.alignleft", .help = "Align left"},
                                     {.symbol = "text.aligncenter", .help = "Center"},
                                     {.symbol = "text.alignright", .help = "Align right"},
                                     {.symbol = "text.justify.leading", .help = "Justify"}},
                                    card);
    m_align->onTap = [this](int index) { m_model.setTextAlignment(textAlignment(kAlignments[index])); };
    card->addRow(cardRow("Align", m_align, card));

    connect(&m_model, &AnnotationEditorModel::propertyChanged, this, [this](EditorProperty) { refresh(); });
    syncFontSizeText();
    refresh();
}

// A size typed and not yet committed is taken when the card goes away (its page closed, another
// tab chosen), as leaving the field would.
AnnotationTextStyleControls::~AnnotationTextStyleControls() {
    m_size->removeEventFilter(this);
    if (m_size->text() != QString::number(foundation::roundedWhole(m_model.displayedTextFontSize())))
        commitFontSizeText();
}

void AnnotationTextStyleControls::refresh() {
    const AnnoFontFamily family = m_model.displayedTextFontFamily();
    m_font->setText(QString::fromStdString(fontFamilyDisplayName(family)));
    m_font->setIcon(QIcon(ui::symbolPixmap("chevron.up.chevron.down", QSize(9, 9),
                                           ui::tokens::textTertiary.resolve(this), devicePixelRatioF(),
                                           ui::kSymbolSemibold)));
    QPalette palette = m_font->palette();
    palette.setColor(QPalette::ButtonText, ui::tokens::textSecondary.resolve(this));
    m_font->setPalette(palette);
    const auto items = m_font->menu()->actions();
    for (std::size_t i = 0; i < std::size(kFamilies); ++i) items.at(static_cast<int>(i))->setChecked(kFamilies[i] == family);

    m_swatches->setSelected(m_model.selectedSwatch());
    m_style->setSelected({m_model.displayedTextIsBold(), m_model.displayedTextIsItalic(),
                          m_model.displayedTextIsUnderline()});
    std::optional<TextAlign> shapeAlign;
    if (const auto shape = m_model.selectedTextShape()) {
        if (const auto* text = std::get_if<TextProps>(&shape->kind)) shapeAlign = text->align;
    }
    const TextAlignmentSegment chosen = selectedAlignmentSegment(shapeAlign, m_model.textAlignment());
    std::vector<bool> aligned;
    for (TextAlignmentSegment segment : kAlignments) aligned.push_back(segment == chosen);
    m_align->setSelected(aligned);
    if (!m_size->hasFocus()) syncFontSizeText();
}

void AnnotationTextStyleControls::chooseFamily(AnnoFontFamily family) { m_model.setTextFontFamily(family); }

void AnnotationTextStyleControls::toggleStyle(TextStyleSegment segment) {
    switch (segment) {
        case TextStyleSegment::bold: m_model.setTextIsBold(!m_model.displayedTextIsBold()); break;
        case TextStyleSegment::italic: m_model.setTextIsItalic(!m_model.displayedTextIsItalic()); break;
        case TextStyleSegment::underline: m_model.setTextIsUnderline(!m_model.displayedTextIsUnderline()); break;
    }
}

void AnnotationTextStyleControls::syncFontSizeText() {
    m_size->setText(QString::number(foundation::roundedWhole(m_model.displayedTextFontSize())));
}

void AnnotationTextStyleControls::commitFontSizeText() {
    const auto size = typedFontSize(m_size->text().toStdString());
    if (!size) {
        syncFontSizeText();
        return;
    }
    m_model.setTextFontSize(static_cast<double>(*size));
    m_size->setText(QString::number(*size));
}

void AnnotationTextStyleControls::decreaseFontSize() {
    commitFontSizeText();
    m_model.setTextFontSize(std::max(9.0, m_model.displayedTextFontSize() - 1));
    syncFontSizeText();
}

void AnnotationTextStyleControls::increaseFontSize() {
    commitFontSizeText();
    m_model.setTextFontSize(std::max(9.0, m_model.displayedTextFontSize() + 1));
    syncFontSizeText();
}

bool AnnotationTextStyleControls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_size) {
        if (event->type() == QEvent::FocusIn) {
            syncFontSizeText();
        } else if (event->type() == QEvent::FocusOut) {
            commitFontSizeText();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commitFontSizeText();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace annotation
