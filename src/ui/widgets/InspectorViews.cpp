#include "ui/widgets/InspectorViews.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QEvent>
#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorKitLogic.h"

namespace ui {

namespace {

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QColor primaryAt(const QWidget* widget, double alpha) {
    QColor c = tokens::textPrimary.resolve(widget);
    c.setAlphaF(alpha);
    return c;
}


}  // namespace

// --- heading, labels, text field -------------------------------------------------------

TokenLabel::TokenLabel(const QString& text, const ColorToken& color, QWidget* parent)
    : InterfaceLabel(text, parent), m_color(color) {}

void TokenLabel::showEvent(QShowEvent* event) {
    setTextColor(this, m_color.resolve(this));
    QLabel::showEvent(event);
}

void InterfaceLabel::setMinimumScale(double scale) {
    m_minimumScale = std::clamp(scale, 0.0, 1.0);
    updateGeometry();
    update();
}

QSize InterfaceLabel::minimumSizeHint() const {
    QSize size = QLabel::minimumSizeHint();
    // A text that can shrink and be cut takes what width the layout gives.
    if (m_minimumScale < 1 && !wordWrap()) size.setWidth(0);
    return size;
}

void InterfaceLabel::paintEvent(QPaintEvent* event) {
    const double size = interfaceSize(font());
    const bool fractional = std::abs(size - std::round(size)) > 1e-3;
    const bool fits = m_minimumScale >= 1 || wordWrap();
    const bool plain = textFormat() == Qt::PlainText ||
                       (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    const bool selectable = textInteractionFlags() & Qt::TextSelectableByMouse;
    if ((!fractional && fits) || !plain || selectable || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRectF box = QRectF(contentsRect()).adjusted(margin(), margin(), -margin(), -margin());
    if (fits) drawInterfaceText(painter, box, flags, text(), font());
    else drawFittedInterfaceText(painter, box, flags, text(), font(), m_minimumScale);
}

void TokenLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() != QEvent::PaletteChange && event->type() != QEvent::StyleChange) return;
    // Setting the colour changes the palette once more; by then it agrees and nothing is set.
    const QColor color = m_color.resolve(this);
    if (palette().color(QPalette::WindowText) != color) setTextColor(this, color);
}

InspectorHeading::InspectorHeading(const std::string& title, bool isCaption, QWidget* accessory, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_title = new TokenLabel(QString::fromStdString(title), isCaption ? tokens::textTertiary : tokens::textPrimary, this);
    m_title->setFont(isCaption ? interfaceFont(12, QFont::Medium) : interfaceFont(13.5, QFont::DemiBold));
    row->addWidget(m_title);
    addFlexibleSpace(row, 8);
    if (accessory) row->addWidget(accessory);
    setMinimumHeight(20);
}

QLabel* makeInspectorLabel(const std::string& text, QWidget* parent) {
    auto* label = new TokenLabel(QString::fromStdString(text), tokens::textPrimary, parent);
    label->setFont(interfaceFont(12.5, QFont::Normal));
    return label;
}

QLabel* makeInspectorNote(const std::string& text, QWidget* parent) {
    auto* note = new TokenLabel(QString::fromStdString(text), tokens::textTertiary, parent);
    note->setFont(interfaceFont(11, QFont::Normal));
    note->setWordWrap(true);
    note->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return note;
}

void addFlexibleSpace(QBoxLayout* row, double minLength) {
    // Qt puts the spacing once between the two items beside an empty one, so the space itself
    // carries the second spacing.
    const int room = static_cast<int>(std::ceil(minLength)) + std::max(0, row->spacing());
    const bool across = row->direction() == QBoxLayout::LeftToRight || row->direction() == QBoxLayout::RightToLeft;
    row->addSpacerItem(across ? new QSpacerItem(room, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum)
                              : new QSpacerItem(0, room, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));
}

namespace {

// The kit's shuffle button: a die and "Shuffle" on a soft capsule, 22 high.
class ShuffleButton : public QAbstractButton {
public:
    explicit ShuffleButton(QWidget* parent) : QAbstractButton(parent), m_press(0.94, this) {
        setText(QStringLiteral("Shuffle"));
        setFont(interfaceFont(11.5, QFont::Medium));
        setFixedHeight(22);
        setFocusPolicy(Qt::NoFocus);
        m_press.follow(this);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 8 + 11 + 4 + 8, 22}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_press.applyTo(p, rect().center());
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), 11, 11);
        p.fillPath(capsule, primaryAt(this, m_hovered ? 0.16 : 0.1));
        const QColor ink = tokens::textPrimary.resolve(this);
        paintSymbol(p, "dice", QRectF(8, 5.5, 11, 11), ink, kSymbolSemibold);
        p.setPen(ink);
        ui::drawInterfaceText(p, QRectF(8 + 11 + 4, 0, width() - 23, height()), Qt::AlignVCenter | Qt::AlignLeft, text(), p.font());
    }
    void enterEvent(QEnterEvent*) override {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        m_hovered = false;
        update();
    }

private:
    EditorPressFeedback m_press;
    bool m_hovered = false;
};

}  // namespace

InspectorShuffleLabel::InspectorShuffleLabel(const std::string& text, const std::string& help,
                                             std::function<void()> action, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(makeInspectorLabel(text, this), 1);
    row->addSpacing(8);
    m_button = new ShuffleButton(this);
    m_button->setToolTip(QString::fromStdString(help));
    connect(m_button, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
    row->addWidget(m_button);
}

EditorSoftTextField::EditorSoftTextField(const std::string& prompt, QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(QString::fromStdString(prompt));
    // 13.5: a line edit draws at the nearest whole size.
    setFont(interfaceFont(13.5, QFont::Normal));
    setFrame(false);
    setFixedHeight(36);
    setTextMargins(11, 0, 11, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The field draws its own soft fill; under a style sheet of an ancestor (the sidebar's) the
    // panel would otherwise be filled with the default base colour whatever the palette says.
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
}

void EditorSoftTextField::showEvent(QShowEvent* event) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, tokens::textPrimary.resolve(this));
    palette.setColor(QPalette::PlaceholderText, tokens::textTertiary.resolve(this));
    setPalette(palette);
    QLineEdit::showEvent(event);
}

void EditorSoftTextField::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
        p.fillPath(box, primaryAt(this, 0.07));
        if (hasFocus()) {
            QColor accent = tokens::accent.resolve(this);
            accent.setAlphaF(0.9);
            p.setPen(QPen(accent, 1.5));
            p.drawPath(box);
        }
    }
    QLineEdit::paintEvent(event);
}

void EditorSoftTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    update();
}

void EditorSoftTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
}

// --- group and divider ---------------------------------------------------------------------

InspectorGroup::InspectorGroup(const std::string& title, const InspectorContext& context, QWidget* accessory,
                               QWidget* parent)
    : QWidget(parent), m_context(context), m_childContext(context) {
    m_repeats = headingRepeatsSection(context.groupsAsCards, context.sectionTitle, title);
    if (context.groupsAsCards) {
        m_childContext.groupsAsCards = false;
        m_childContext.inGroupCard = true;
    }
    m_stack = new QVBoxLayout(this);
    m_stack->setSpacing(12);
    if (context.groupsAsCards)
        m_stack->setContentsMargins(0, m_repeats ? 2 : 18, 0, 18);
    else
        m_stack->setContentsMargins(0, 0, 0, 0);
    if (!m_repeats) {
        m_heading = new InspectorHeading(title, !accessory && context.groupsAsCards, accessory, this);
        m_stack->addWidget(m_heading);
    } else if (accessory && context.panel) {
        context.panel->offerHeaderAccessory(accessory);
    }
    if (context.panel) connect(context.panel, &InspectorPanelState::openPageChanged, this, &InspectorGroup::followOpenPage);
    followOpenPage();
}

void InspectorGroup::followOpenPage() {
    const bool hidden = m_context.panel && m_context.panel->openPage() && !m_context.isInsidePage;
    setVisible(!hidden);
}

void InspectorGroup::addWidget(QWidget* widget) { m_stack->addWidget(widget); }

void InspectorGroup::paintEvent(QPaintEvent*) {
    if (!m_context.groupsAsCards || m_repeats) return;
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), 1), tokens::divider.resolve(this));
}

InspectorDivider::InspectorDivider(const InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_asCards(context.groupsAsCards) {
    setFixedHeight(m_asCards ? 0 : 33);
}

void InspectorDivider::paintEvent(QPaintEvent*) {
    if (m_asCards) return;
    QPainter p(this);
    p.fillRect(QRect(0, 16, width(), 1), tokens::divider.resolve(this));
}

// --- card and page -------------------------------------------------------------------------

InspectorCard::InspectorCard(const InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_childContext(context) {
    m_childContext.inCard = true;
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
}

void InspectorCard::addRow(QWidget* row) {
    auto* holder = new QWidget(this);
    auto* layout = new QHBoxLayout(holder);
    const int side = m_context.inGroupCard ? 0 : 12;
    layout->setContentsMargins(side, 0, side, 0);
    layout->addWidget(row);
    holder->setMinimumHeight(m_context.inGroupCard ? 42 : 38);
    m_stack->addWidget(holder);
    m_rows.push_back(holder);
}

std::vector<QRect> InspectorCard::hairlines() const {
    std::vector<QRect> lines;
    if (m_context.inGroupCard) return lines;
    // Between the rows shown: a hidden row takes its hairline with it.
    bool first = true;
    for (QWidget* row : m_rows) {
        if (row->isHidden()) continue;
        if (!first) lines.emplace_back(12, row->y(), width() - 12, 1);
        first = false;
    }
    return lines;
}

void InspectorCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_context.inGroupCard) {
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(card, primaryAt(this, isDark(this) ? 0.06 : 0.04));
    }
    for (const QRect& line : hairlines()) p.fillRect(line, tokens::divider.resolve(this));
}

InspectorPage::InspectorPage(std::string id, std::string title, std::string symbol,
                             std::optional<std::string> summary, const InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_id(std::move(id)), m_title(std::move(title)), m_symbol(std::move(symbol)),
      m_summary(std::move(summary)), m_childContext(context) {
    m_childContext.isInsidePage = true;
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
}

void InspectorPage::addWidget(QWidget* widget) { m_stack->addWidget(widget); }

// --- chips ---------------------------------------------------------------------------------

namespace {
constexpr double kChipSpacing = 4;
constexpr double kGlyphSide = 14;
// A chip is 28 high, or 46 with a picture stacked 4 over its title; corners of 9.
constexpr double kGlyphGap = 4;
constexpr double kChipHeight = 28;
constexpr double kGlyphChipHeight = 46;
constexpr double kChipRadius = 9;
QFont chipFont(bool compact) { return interfaceFont(compact ? 11.5 : 12, QFont::Medium); }
bool isChip(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }
}  // namespace

LookChips::LookChips(std::vector<std::string> titles, int selected, bool isCompact, QWidget* parent)
    : QWidget(parent), m_titles(std::move(titles)), m_selected(selected), m_isCompact(isCompact),
      m_slide(new MotionAnimation([this](double) { update(); }, selected, this)), m_hover(this), m_press(0.96, this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);
    connect(&m_press, &EditorPressFeedback::changed, this, qOverload<>(&QWidget::update));
    setAccessibleCells(this, {.count = [this] { return static_cast<int>(m_titles.size()); },
                              .title = [this](int i) { return QString::fromStdString(m_titles[std::size_t(i)]); },
                              .rect = [this](int i) { return chipRect(i).toAlignedRect(); },
                              .isSelected = [this](int i) { return i == m_selected; },
                              .press = [this](int i) {
                                  if (onSelect) onSelect(i);
                              },
                              .ringRadius = kChipRadius});
}

void LookChips::setSelected(int index) {
    if (index == m_selected) return;
    const bool glides = isChip(m_selected, m_titles.size()) && isChip(index, m_titles.size()) && isVisible();
    const int before = m_selected;
    m_selected = index;
    const auto cell = [this](int i) { return isChip(i, m_titles.size()) ? std::optional<int>(i) : std::nullopt; };
    announceCellSelection(this, cell(before), cell(index));
    m_slide->animateTo(index, m_spring, editorReduceMotion() || !glides);
    update();
}

QRectF LookChips::selectionRect() const {
    if (!isChip(m_selected, m_titles.size())) return {};
    const int last = static_cast<int>(m_titles.size()) - 1;
    const double at = std::clamp(m_slide->value(), 0.0, static_cast<double>(last));
    const int from = std::min(static_cast<int>(std::floor(at)), last);
    const int to = std::min(from + 1, last);
    const double t = at - from;
    const QRectF a = chipRect(from), b = chipRect(to);
    return {a.left() + (b.left() - a.left()) * t, a.top(), a.width() + (b.width() - a.width()) * t, a.height()};
}

int LookChips::chipAt(QPointF point) const {
    for (int i = 0; i < static_cast<int>(m_titles.size()); ++i)
        if (chipRect(i).contains(point)) return i;
    return -1;
}

void LookChips::setHoveredChip(int index) {
    if (index == m_hoveredChip) return;
    // The tint leaves the chip the pointer left at once and fades in on the new one.
    m_hover.setHovered(false, false);
    m_hoveredChip = index;
    if (index >= 0) m_hover.setHovered(true);
    update();
}

void LookChips::setStretches(bool stretches) {
    m_stretches = stretches;
    setSizePolicy(stretches ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

void LookChips::setGlyph(GlyphPainter glyph) {
    m_glyph = std::move(glyph);
    updateGeometry();
    update();
}

double LookChips::naturalWidth(int index) const {
    const double title =
        std::ceil(ui::InterfaceTextMetrics(chipFont(m_isCompact)).horizontalAdvance(QString::fromStdString(m_titles[index])));
    return (m_glyph ? std::max(title, kGlyphSide) : title) + 2 * (m_isCompact ? 3 : 6);
}

double LookChips::chipHeight() const { return m_glyph ? kGlyphChipHeight : kChipHeight; }

QRectF LookChips::chipRect(int index) const {
    const double height = chipHeight();
    const int count = static_cast<int>(m_titles.size());
    if (m_stretches && count > 0) {
        const double available = this->width() - kChipSpacing * (count - 1);
        const double equal = available / count;
        double natural = 0, widest = 0;
        for (int i = 0; i < count; ++i) {
            natural += naturalWidth(i);
            widest = std::max(widest, naturalWidth(i));
        }
        if (widest <= equal) return {index * (equal + kChipSpacing), 0, equal, height};
        // A title wider than an equal share: each chip keeps its own width plus an equal share
        // of what is left, or all shrink alike when even their own widths don't fit.
        const auto chipWidth = [&](int i) {
            return available >= natural ? naturalWidth(i) + (available - natural) / count
                                        : naturalWidth(i) * std::max(0.0, available) / natural;
        };
        double x = 0;
        for (int i = 0; i < index; ++i) x += chipWidth(i) + kChipSpacing;
        return {x, 0, chipWidth(index), height};
    }
    double x = 0;
    for (int i = 0; i < index; ++i) x += naturalWidth(i) + kChipSpacing;
    return {x, 0, naturalWidth(index), height};
}

QSize LookChips::sizeHint() const {
    double width = 0;
    for (int i = 0; i < static_cast<int>(m_titles.size()); ++i) width += naturalWidth(i) + (i ? kChipSpacing : 0);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(chipHeight())};
}

QSize LookChips::minimumSizeHint() const {
    if (!m_stretches) return sizeHint();
    // Stretched chips share whatever width the row has.
    const int count = static_cast<int>(m_titles.size());
    return {count * 28, static_cast<int>(chipHeight())};
}

void LookChips::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(chipFont(m_isCompact));
    const auto rounded = [](const QRectF& rect) {
        QPainterPath path;
        path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kChipRadius, kChipRadius);
        return path;
    };
    const auto pressed = [&](int i, QPointF centre) {
        if (i != m_pressedChip) return;
        p.translate(centre);
        p.scale(m_press.scale(), m_press.scale());
        p.translate(-centre);
        p.setOpacity(p.opacity() * m_press.opacity());
    };
    // The tints, then the chosen fill where it glides, then the chips' contents.
    for (int i = 0; i < static_cast<int>(m_titles.size()); ++i) {
        const QRectF chip = chipRect(i);
        p.save();
        pressed(i, chip.center());
        const double hover = i == m_hoveredChip && i != m_selected ? 0.04 * m_hover.value() : 0;
        p.fillPath(rounded(chip), primaryAt(this, (isDark(this) ? 0.07 : 0.05) + hover));
        p.restore();
    }
    if (const QRectF fill = selectionRect(); !fill.isEmpty()) {
        p.save();
        pressed(m_selected, fill.center());
        p.fillPath(rounded(fill), tokens::textPrimary.resolve(this));
        p.restore();
    }
    for (int i = 0; i < static_cast<int>(m_titles.size()); ++i) {
        const QRectF chip = chipRect(i);
        const bool selected = i == m_selected;
        const QColor ink = selected ? tokens::textInverse.resolve(this) : tokens::textSecondary.resolve(this);
        p.save();
        pressed(i, chip.center());
        p.setPen(ink);
        const QRectF titleRoom = chip.adjusted(m_isCompact ? 3 : 6, 0, m_isCompact ? -3 : -6, 0);
        if (!m_glyph) {
            // A compact title shrinks to 80 % before it is cut.
            ui::drawFittedInterfaceText(p, titleRoom, Qt::AlignCenter, QString::fromStdString(m_titles[i]), p.font(),
                                        m_isCompact ? 0.8 : 1);
            p.restore();
            continue;
        }
        // The glyph over the title, as one group in the middle of the chip; the glyph takes the
        // accent while its chip is chosen.
        const ui::InterfaceTextMetrics metrics(p.font());
        const double group = kGlyphSide + kGlyphGap + metrics.height();
        const double top = chip.center().y() - group / 2;
        p.save();
        m_glyph(p, i, QRectF(chip.center().x() - kGlyphSide / 2, top, kGlyphSide, kGlyphSide),
                selected ? tokens::accent.resolve(this) : tokens::textSecondary.resolve(this));
        p.restore();
        p.setPen(ink);
        ui::drawFittedInterfaceText(p, QRectF(titleRoom.left(), top + kGlyphSide + kGlyphGap, titleRoom.width(), metrics.height()),
                                    Qt::AlignCenter, QString::fromStdString(m_titles[i]), p.font(), m_isCompact ? 0.8 : 1);
        p.restore();
    }
}

void LookChips::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressedChip = chipAt(event->position());
    if (m_pressedChip >= 0) m_press.setPressed(true);
}

void LookChips::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int pressed = m_pressedChip;
    m_press.setPressed(false);
    const int chip = chipAt(event->position());
    // The pressed chip keeps its index while the press feedback springs back.
    if (chip >= 0 && (pressed < 0 || pressed == chip) && onSelect) onSelect(chip);
}

void LookChips::mouseMoveEvent(QMouseEvent* event) { setHoveredChip(chipAt(event->position())); }

void LookChips::leaveEvent(QEvent*) { setHoveredChip(-1); }

PillPicker::PillPicker(std::vector<std::string> titles, int selected, QWidget* parent)
    : LookChips(titles, selected, pillPickerIsCompact(titles.size()), parent) {
    setStretches(true);
}

InspectorMenuRow::InspectorMenuRow(const std::string& title, std::vector<std::string> options, int selected,
                                   QWidget* parent)
    : QWidget(parent) {
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_title = new TokenLabel(QString::fromStdString(title), tokens::textPrimary, this);
    m_title->setFont(interfaceFont(13, QFont::Normal));
    m_chips = new LookChips(std::move(options), selected, false, this);
    m_chips->setAccessibleName(QString::fromStdString(title));
    arrange(width());
}

void InspectorMenuRow::arrange(int width) {
    // Title, a space of at least 8 and the chips, 10 apart.
    const int sideBySide = m_title->sizeHint().width() + 10 + 8 + 10 + m_chips->sizeHint().width();
    const bool stack = width > 0 && sideBySide > width;
    if (stack == m_stacked && m_layout->count() > 0) return;
    m_stacked = stack;
    while (m_layout->count() > 0) delete m_layout->takeAt(0);
    if (stack) {
        m_layout->setDirection(QBoxLayout::TopToBottom);
        m_layout->setSpacing(8);
        m_layout->setContentsMargins(0, 6, 0, 6);
        m_layout->addWidget(m_title, 0, Qt::AlignLeft);
        m_layout->addWidget(m_chips, 0, Qt::AlignLeft);
    } else {
        m_layout->setDirection(QBoxLayout::LeftToRight);
        m_layout->setSpacing(10);
        m_layout->setContentsMargins(0, 0, 0, 0);
        // No minimum in the space itself: a row squeezed below the gap it needs goes over to
        // the stacked form above instead.
        m_layout->addWidget(m_title);
        m_layout->addStretch(1);
        m_layout->addWidget(m_chips);
    }
}

void InspectorMenuRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(width());
}

}  // namespace ui
