#include "library/view/LibraryViewParts.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <tuple>

#include <QFontMetricsF>
#include <QtMath>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "library/CaptureLibraryModel.h"
#include "ui/ColorMix.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/AppearTransition.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorSpinner.h"
#include "ui/widgets/RollingText.h"
#include "ui/widgets/ShadowEffect.h"
#include "ui/InterfaceText.h"
#include "ui/MonospacedDigits.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"

namespace library {

namespace {

QFont textFont(double size, QFont::Weight weight = QFont::Normal) { return ui::interfaceFont(size, weight); }

QString toQString(const std::string& text) { return QString::fromStdString(text); }

// The tooltip of the button of a painted bar under the pointer, none between buttons.
void showButtonTip(QWidget& bar, QHelpEvent& help, std::initializer_list<int> buttons,
                   const std::function<QRectF(int)>& rect, QString (*tip)(int)) {
    for (int button : buttons) {
        if (rect(button).contains(help.pos())) {
            QToolTip::showText(help.globalPos(), tip(button), &bar, rect(button).toRect());
            return;
        }
    }
    QToolTip::hideText();
    help.ignore();
}

// How far the selection-mode bar travels in from below: its height and its 16 above the edge.
constexpr double kBarTravel = 48 + 16;

// A count of selected captures whose digits roll as it changes, eased out over 0.12 s; at once
// under reduce motion and while its bar is not shown.
ui::TextRoll* selectionCountRoll(QWidget& bar) {
    auto* roll = new ui::TextRoll(&ui::motionClock(), ui::quickEase, ui::TextRoll::Direction::countsUp, bar);
    roll->setKeepsCommonStart(true);
    roll->setKeepsCommonEnd(true);
    return roll;
}

void capsule(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border, double line) {
    painter.setBrush(fill);
    painter.setPen(border.alpha() > 0 ? QPen(border, line) : QPen(Qt::NoPen));
    const double r = rect.height() / 2;
    painter.drawRoundedRect(rect.adjusted(line / 2, line / 2, -line / 2, -line / 2), r, r);
}

}  // namespace

void LibraryEmptyState::setContent(std::string title, std::string symbol, std::string detail) {
    m_title = std::move(title);
    m_symbol = std::move(symbol);
    m_detail = std::move(detail);
    update();
}

void LibraryEmptyState::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::Appearance look = ui::appearanceFor(this);
    painter.setFont(textFont(12.5));
    const QRectF detailBounds = painter.fontMetrics().boundingRect(
        QRect(0, 0, 320, 1000), Qt::AlignHCenter | Qt::TextWordWrap, toQString(m_detail));
    const double total = 56 + 12 + 20 + 12 + detailBounds.height();
    double y = (height() - 60 - total) / 2;
    const double cx = width() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::tokens::ink.resolve(look, 0.06));
    painter.drawEllipse(QRectF(cx - 28, y, 56, 56));
    ui::paintSymbol(painter, m_symbol, QRectF(cx - 12, y + 16, 24, 24), ui::tokens::ink.resolve(look, 0.6));
    y += 56 + 12;
    painter.setFont(textFont(15, QFont::DemiBold));
    painter.setPen(ui::tokens::ink.resolve(look, 0.92));
    ui::drawInterfaceText(painter, QRectF(0, y, width(), 20), Qt::AlignCenter, toQString(m_title), painter.font());
    y += 20 + 12;
    painter.setFont(textFont(12.5));
    painter.setPen(ui::tokens::ink.resolve(look, 0.5));
    ui::drawInterfaceText(painter, QRectF(cx - 160, y, 320, detailBounds.height() + 4), Qt::AlignHCenter | Qt::TextWordWrap,
                     toQString(m_detail), painter.font());
}

namespace {

// Each case of the notice comes in growing from 0.92 about its centre as it fades in, and goes
// out the same way, eased out over 0.12 s; at once under reduce motion.
ui::AppearTransition::Style noticeTransition() { return {.hiddenScale = 0.92}; }

}  // namespace

LibraryNoticePill::LibraryNoticePill(CaptureLibraryModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_presence(new ui::AppearTransition(this, noticeTransition())) {
    for (auto signal : {&CaptureLibraryModel::operationTitleChanged, &CaptureLibraryModel::errorMessageChanged,
                        &CaptureLibraryModel::statusMessageChanged}) {
        connect(&m_model, signal, this, &LibraryNoticePill::refit);
    }
    m_spinner = new ui::EditorSpinner(12, this);
    m_spinner->move(10, (kHeight - 12) / 2);
    m_spinner->hide();
    refit();
}

LibraryNoticePill::Kind LibraryNoticePill::kind() const {
    if (m_model.operationTitle()) return Kind::operation;
    if (m_model.errorMessage()) return Kind::error;
    if (m_model.statusMessage()) return Kind::status;
    return Kind::none;
}

std::string LibraryNoticePill::text() const {
    switch (kind()) {
        case Kind::operation:
            return *m_model.operationTitle();
        case Kind::error:
            return *m_model.errorMessage();
        case Kind::status:
            return *m_model.statusMessage();
        case Kind::none:
            break;
    }
    return {};
}

void LibraryNoticePill::setPlaced(bool placed) {
    if (placed == m_placed) return;
    m_placed = placed;
    // The slot itself comes and goes at once, with the title beside it.
    m_presence->setShown(m_placed && kind() != Kind::none);
    m_presence->settle();
}

void LibraryNoticePill::refit() {
    const Kind current = kind();
    if (current == Kind::none) {
        // On its way out it still says what it said.
        m_presence->setShown(false);
        return;
    }
    // Another case takes the place of the one shown: the old one goes out as the new comes in.
    const bool changesCase = m_shown.kind != Kind::none && m_shown.kind != current && m_presence->isShown();
    if (changesCase && isVisible()) new ui::LeavingPicture(*this, noticeTransition());
    m_shown = {current, toQString(text()), hasCloseMark()};
    QFont f = textFont(11, current == Kind::status ? QFont::DemiBold : QFont::Medium);
    const int textWidth = QFontMetrics(f).horizontalAdvance(m_shown.text);
    int width = 9 + 14 + 4 + textWidth + 4 + 9;
    if (current == Kind::error) width = std::min(width + 16, 220 + 18);
    if (current == Kind::operation && m_shown.closeMark) width += 16;
    // Never wider than its text, and narrower (the text cut short) rather than under the buttons
    // beside it when the toolbar is crowded.
    m_width = width;
    setFixedHeight(kHeight);
    setMinimumWidth(std::min(width, kNarrowest));
    setMaximumWidth(width);
    updateGeometry();
    m_spinner->setVisible(current == Kind::operation);
    if (changesCase) {
        m_presence->playIn();
    } else {
        m_presence->setShown(m_placed);
    }
    update();
}

QString LibraryNoticePill::toolTipAt(QPointF pos) const {
    if (hasCloseMark() && pos.x() > width() - 24)
        return kind() == Kind::error ? QStringLiteral("Dismiss") : QStringLiteral("Cancel Upload");
    // The whole message, as plain text, when the pill cuts it.
    if (kind() == Kind::error)
        return QStringLiteral("<p style='white-space:pre'>") + toQString(text()).toHtmlEscaped() + QStringLiteral("</p>");
    return {};
}

bool LibraryNoticePill::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = toolTipAt(help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
}

void LibraryNoticePill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::Appearance look = ui::appearanceFor(this);
    const Kind current = m_shown.kind;
    const QColor tint = current == Kind::error    ? ui::tokens::danger.resolve(look)
                        : current == Kind::status ? ui::tokens::accent.resolve(look)
                                                  : ui::tokens::ink.resolve(look);
    QColor fill = tint;
    fill.setAlphaF(0.14F);
    QColor border = tint;
    border.setAlphaF(0.22F);
    capsule(painter, QRectF(rect()), fill, border, 0.5);
    const QColor textColor = current == Kind::error    ? ui::tokens::danger.resolve(look)
                             : current == Kind::status ? ui::tokens::ink.resolve(look, 0.92)
                                                       : ui::tokens::ink.resolve(look, 0.7);
    // An operation shows its turning spinner in the symbol's place.
    if (current != Kind::operation) {
        const char* symbol = current == Kind::error ? "exclamationmark.triangle.fill" : "checkmark.circle.fill";
        ui::paintSymbol(painter, symbol, QRectF(9, 5, 14, 14), textColor);
    }
    painter.setFont(textFont(11, current == Kind::status ? QFont::DemiBold : QFont::Medium));
    painter.setPen(textColor);
    QRectF textRect(27, 0, width() - 27 - 9 - (m_shown.closeMark ? 16 : 0), height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(m_shown.text, Qt::ElideRight, static_cast<int>(textRect.width())));
    if (m_shown.closeMark) {
        ui::paintSymbol(painter, "xmark", QRectF(width() - 9 - 10, 7, 10, 10), textColor);
    }
}

bool LibraryNoticePill::hasCloseMark() const {
    const Kind current = kind();
    return current == Kind::error || (current == Kind::operation && m_model.canCancelOperation());
}

void LibraryNoticePill::mousePressEvent(QMouseEvent* event) {
    if (!hasCloseMark() || event->position().x() <= width() - 24) return;
    // An error goes; an upload is stopped.
    if (kind() == Kind::error) {
        m_model.setErrorMessage(std::nullopt);
    } else {
        m_model.cancelOperation();
    }
}

namespace {

// Rounds a focus ring into a capsule.
constexpr double kCapsuleRadius = 100;
// The capsule's stack: 2 inset all round and 2 between its parts.
constexpr double kCapsuleInset = 2;
constexpr double kCapsuleSpacing = 2;

constexpr double kBarButtonSymbol = 10.5;

QFont barButtonTitleFont() { return textFont(11.5, QFont::DemiBold); }

QFont capsuleCountFont() { return ui::monospacedDigits(textFont(11, QFont::DemiBold)); }

}  // namespace

SelectionBarButton::SelectionBarButton(QString title, std::string symbol, std::function<QColor(ui::Appearance)> tint,
                                       QString help, QWidget* parent)
    : QAbstractButton(parent),
      m_title(std::move(title)),
      m_symbol(std::move(symbol)),
      m_tint(std::move(tint)),
      m_help(std::move(help)) {
    ui::setAccessibleChoice(*this, {}, kCapsuleRadius);
    m_titleShown = !m_title.isEmpty();
    setText(m_title);
    updateAccessibleName();
    m_hover = new ui::MotionAnimation([this](double) { update(); }, 0, this);
}

double SelectionBarButton::hoverAmount() const { return m_hover->value(); }

void SelectionBarButton::setTitleShown(bool shown) {
    shown = shown && !m_title.isEmpty();
    if (shown == m_titleShown) return;
    m_titleShown = shown;
    updateAccessibleName();
    updateGeometry();
    update();
}

double SelectionBarButton::horizontalPadding() const { return m_titleShown ? 9 : 7; }

int SelectionBarButton::widthFor(bool titled) const {
    titled = titled && !m_title.isEmpty();
    const double title = titled ? 4 + ui::InterfaceTextMetrics(barButtonTitleFont()).horizontalAdvance(m_title) : 0;
    return static_cast<int>(std::ceil(2 * (titled ? 9 : 7) + kBarButtonSymbol + title));
}

QSize SelectionBarButton::sizeHint() const { return {widthFor(m_titleShown), 24}; }

void SelectionBarButton::updateAccessibleName() { setAccessibleName(m_titleShown ? m_title : m_help); }

void SelectionBarButton::enterEvent(QEnterEvent*) {
    m_hovered = true;
    m_hover->animateTo(1, ui::quickEase);
}

void SelectionBarButton::leaveEvent(QEvent*) {
    m_hovered = false;
    m_hover->animateTo(0, ui::quickEase);
}

void SelectionBarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::Appearance look = ui::appearanceFor(this);
    const double hover = m_hover->value();
    capsule(painter, QRectF(rect()), ui::tokens::ink.resolve(look, 0.08 + 0.08 * hover), Qt::transparent, 0);
    QColor tint = m_tint(look);
    tint.setAlphaF(static_cast<float>(tint.alphaF() * (0.85 + 0.15 * hover)));
    const QFont font = barButtonTitleFont();
    // Symbol, 4, title, from the padding on; a wider slot than the content centres it.
    const double titleWidth = m_titleShown ? 4 + ui::InterfaceTextMetrics(font).horizontalAdvance(m_title) : 0;
    const double left = std::max(horizontalPadding(), (width() - kBarButtonSymbol - titleWidth) / 2);
    ui::paintSymbol(painter, m_symbol,
                    QRectF(left, (height() - kBarButtonSymbol) / 2, kBarButtonSymbol, kBarButtonSymbol), tint,
                    ui::kSymbolBold);
    if (m_titleShown) {
        painter.setPen(tint);
        ui::drawInterfaceText(painter, QRectF(left + kBarButtonSymbol + 4, 0, titleWidth, height()),
                              Qt::AlignVCenter | Qt::AlignLeft, m_title, font);
    }
}

LibrarySelectionCapsule::LibrarySelectionCapsule(std::function<void(int)> pressed, QWidget* parent)
    : QWidget(parent), m_pressed(std::move(pressed)), m_countRoll(selectionCountRoll(*this)) {
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Copy, Export and the ✕ in ink rather than white: white on the capsule's 20 % accent fill
    // can't be read in the light appearance.
    const auto ink = [](ui::Appearance look) { return ui::tokens::ink.resolve(look); };
    const struct {
        const char* title;
        const char* symbol;
        std::function<QColor(ui::Appearance)> tint;
    } entries[] = {{"Copy", "doc.on.doc", ink},
                   {"Export", "square.and.arrow.up", ink},
                   {"Trash", "trash", [](ui::Appearance look) { return ui::tokens::danger.resolve(look); }},
                   {"", "xmark", ink}};
    for (int i = 0; i <= collapse; ++i) {
        auto* button = new SelectionBarButton(QString::fromUtf8(entries[i].title), entries[i].symbol, entries[i].tint,
                                              toolTip(i), this);
        connect(button, &QAbstractButton::clicked, this, [this, i] { m_pressed(i); });
        m_buttons.push_back(button);
    }
    setCount(0);
}

void LibrarySelectionCapsule::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

void LibrarySelectionCapsule::placeButtons() {
    for (int i = 0; i <= collapse; ++i) {
        m_buttons[static_cast<std::size_t>(i)]->setTitleShown(!isCompact());
        m_buttons[static_cast<std::size_t>(i)]->setGeometry(buttonRect(i).toAlignedRect());
    }
}

double LibrarySelectionCapsule::countWidth() const {
    // "N selected", 4 before it and 6 after.
    return std::ceil(4 + ui::InterfaceTextMetrics(capsuleCountFont()).horizontalAdvance(m_countText) + 6);
}

int LibrarySelectionCapsule::widthFor(bool titled) const {
    double width = kCapsuleInset + countWidth();
    for (const SelectionBarButton* button : m_buttons) width += kCapsuleSpacing + button->widthFor(titled);
    return static_cast<int>(std::ceil(width + kCapsuleInset));
}

QSize LibrarySelectionCapsule::sizeHint() const { return {widthFor(true), 28}; }

QSize LibrarySelectionCapsule::minimumSizeHint() const { return {widthFor(false), 28}; }

QString LibrarySelectionCapsule::toolTip(int button) {
    switch (button) {
        case copy: return QStringLiteral("Copy the files  Ctrl+C");
        case exportItems: return QStringLiteral("Export them to a folder");
        case trash: return QStringLiteral("Move them to the Trash  Ctrl+\u232B");
        default: return QStringLiteral("Back to one  Esc");
    }
}

bool LibrarySelectionCapsule::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        showButtonTip(*this, *static_cast<QHelpEvent*>(event), {copy, exportItems, trash, collapse},
                      [this](int button) { return buttonRect(button); }, &LibrarySelectionCapsule::toolTip);
        return true;
    }
    return QWidget::event(event);
}

void LibrarySelectionCapsule::setCount(int count) {
    m_countText = QString::number(count) + QStringLiteral(" selected");
    m_countRoll->setText(m_countText, !isVisible() || ui::editorReduceMotion());
    updateGeometry();
    placeButtons();
    update();
}

QRectF LibrarySelectionCapsule::buttonRect(int button) const {
    const bool titled = !isCompact();
    double x = kCapsuleInset + countWidth();
    for (int i = 0; i < button; ++i) x += kCapsuleSpacing + m_buttons[static_cast<std::size_t>(i)]->widthFor(titled);
    return {x + kCapsuleSpacing, kCapsuleInset, double(m_buttons[static_cast<std::size_t>(button)]->widthFor(titled)),
            24};
}

void LibrarySelectionCapsule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::Appearance look = ui::appearanceFor(this);
    capsule(painter, QRectF(rect()), ui::tokens::accent.resolve(look, 0.2), ui::tokens::accent.resolve(look, 0.45), 0.5);
    painter.setPen(ui::tokens::ink.resolve(look, 0.92));
    m_countRoll->paint(painter, QRectF(kCapsuleInset + 4, 0, countWidth() - 4, height()), capsuleCountFont());
}

LibrarySelectionBar::LibrarySelectionBar(std::function<void(int)> pressed, QWidget* parent)
    : QWidget(parent), m_pressed(std::move(pressed)), m_countRoll(selectionCountRoll(*this)) {
    setFixedHeight(48);
    setCount(0);
    // The floating bar casts black at 18 %, radius 14, 5 points down over the grid; the room
    // below also takes its slide out past the grid's bottom edge.
    m_shadow = new ui::ShadowEffect(
        *this,
        [this]() -> std::optional<ui::ShadowEffect::Cast> {
            const QRectF bar = QRectF(rect()).adjusted(1, 1, -1, -1);
            QPainterPath shape;
            shape.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
            return ui::ShadowEffect::Cast{shape, {Qt::black, 0.18, 14, QPointF(0, 5)}};
        },
        QMarginsF(18, 18, 18, 23 + kBarTravel));
    m_presence = new ui::MotionAnimation(
        [this](double value) { m_shadow->setPresence(value, QPointF(0, (1 - value) * kBarTravel)); }, 0, this);
    connect(m_presence, &ui::MotionAnimation::finished, this, [this] {
        if (!m_shown) hide();
    });
    hide();
    ui::setAccessibleCells(this, {.count = [] { return done + 1; },
                                  .title = [](int button) { return buttonTitle(button); },
                                  .rect = [this](int button) { return buttonRect(button).toAlignedRect(); },
                                  .isSelected = [](int) { return false; },
                                  .press = [this](int button) { m_pressed(button); },
                                  .isEnabled = [this](int button) { return isButtonEnabled(button); },
                                  .ringRadius = kCapsuleRadius,
                                  .isAccentFilled = [](int button) { return button == done; }});
    setAccessibleName(QStringLiteral("Selection"));
}

QString LibrarySelectionBar::buttonTitle(int button) {
    switch (button) {
        case selectAll: return QStringLiteral("Select All");
        case copy: return QStringLiteral("Copy");
        case exportItems: return QStringLiteral("Export");
        case trash: return QStringLiteral("Delete");
        default: return QStringLiteral("Done");
    }
}

bool LibrarySelectionBar::isButtonEnabled(int button) const {
    // Select All gives way where the bar is short of room; the three actions wait for a pick.
    if (button == selectAll) return !buttonRect(selectAll).isNull();
    if (button == copy || button == exportItems || button == trash) return m_count > 0;
    return true;
}

void LibrarySelectionBar::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    // On its way out it takes no clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    const bool onScreen = window() && window()->isVisible();
    if (shown) show();
    m_presence->animateTo(shown ? 1 : 0, ui::EaseCurve{ui::EaseCurve::Kind::easeOut, 0.12},
                          !onScreen || ui::editorReduceMotion());
    if (!shown && !m_presence->isMoving()) hide();
}

void LibrarySelectionBar::setCount(int count) {
    m_count = count;
    m_countText = count >= 1 ? QString::number(count) + QStringLiteral(" selected") : QStringLiteral("Select captures");
    m_countRoll->setText(m_countText, !m_shown || ui::editorReduceMotion());
    update();
}

namespace {

// The selection bar's words, as they are drawn.
QFont barCountFont() { return ui::monospacedDigits(textFont(13, QFont::DemiBold)); }
QFont barButtonFont() { return textFont(12.5, QFont::Medium); }
QFont barSelectAllFont() { return textFont(12.5); }
QFont barDoneFont() { return textFont(12.5, QFont::DemiBold); }

struct BarEntry {
    int button;
    const char* title;
    const char* symbol;
};
constexpr BarEntry kBarEntries[] = {{LibrarySelectionBar::copy, "Copy", "doc.on.doc"},
                                    {LibrarySelectionBar::exportItems, "Export", "square.and.arrow.up"},
                                    {LibrarySelectionBar::trash, "Delete", "trash"}};

constexpr double kBarInset = 10;
constexpr double kBarSymbolButton = 36;

}  // namespace

QString LibrarySelectionBar::toolTip(int button) {
    switch (button) {
        case copy: return QStringLiteral("Copy");
        case exportItems: return QStringLiteral("Export");
        case trash: return QStringLiteral("Move the selected captures to the Trash  \u232B");
        default: return {};
    }
}

LibrarySelectionBar::Layout LibrarySelectionBar::layout() const {
    Layout result;
    const double w = width();
    const ui::InterfaceTextMetrics buttonMetrics(barButtonFont());
    // From the right: Done, then the three buttons titled while they fit.
    const double doneWidth = std::max(64.0, ui::InterfaceTextMetrics(barDoneFont()).horizontalAdvance(QStringLiteral("Done")) + 28);
    result.buttons[done] = QRectF(w - kBarInset - doneWidth, 9, doneWidth, 30);
    const auto titledWidth = [&](const BarEntry& entry) {
        return 10 + 14 + 6 + buttonMetrics.horizontalAdvance(QString::fromUtf8(entry.title)) + 10;
    };
    const ui::InterfaceTextMetrics selectAllMetrics(barSelectAllFont());
    const double selectAllWidth = selectAllMetrics.horizontalAdvance(QStringLiteral("Select All")) + 12;
    const ui::InterfaceTextMetrics countMetrics(barCountFont());
    const double countWidth = std::ceil(std::max(countMetrics.horizontalAdvance(QStringLiteral("Select captures")),
                                                 countMetrics.horizontalAdvance(m_countText))) + 16;
    const auto placeButtons = [&](bool compact) {
        double right = result.buttons[done].left() - 10;
        for (int i = 2; i >= 0; --i) {
            const double width = compact ? kBarSymbolButton : titledWidth(kBarEntries[i]);
            result.buttons[kBarEntries[i].button] = QRectF(right - width, 8, width, 32);
            right -= width + 6;
        }
        return result.buttons[copy].left();
    };
    double buttonsLeft = placeButtons(false);
    if (buttonsLeft - 12 < kBarInset + countWidth + 6 + selectAllWidth) {
        result.compact = true;
        buttonsLeft = placeButtons(true);
    }
    // From the left: the count, shortened (and at last left out) where room runs short, then
    // Select All, which gives way last.
    const double room = buttonsLeft - 12 - kBarInset - 6 - selectAllWidth;
    const double count = std::min(countWidth, room);
    result.count = count >= 40 ? QRectF(kBarInset, 0, count, height()) : QRectF();
    const double selectAllLeft = result.count.isNull() ? kBarInset : result.count.right() + 6;
    if (selectAllLeft + selectAllWidth <= buttonsLeft - 12) {
        result.buttons[selectAll] = QRectF(selectAllLeft, 10, selectAllWidth, 28);
    }
    return result;
}

QRectF LibrarySelectionBar::buttonRect(int button) const { return layout().buttons[button]; }

bool LibrarySelectionBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        showButtonTip(*this, *static_cast<QHelpEvent*>(event), {copy, exportItems, trash},
                      [this](int button) { return buttonRect(button); }, &LibrarySelectionBar::toolTip);
        return true;
    }
    return QWidget::event(event);
}

void LibrarySelectionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::Appearance look = ui::appearanceFor(this);
    const Layout parts = layout();
    const QColor base = look == ui::Appearance::dark ? QColor(44, 44, 48, 245) : QColor(250, 250, 252, 245);
    capsule(painter, QRectF(rect()).adjusted(1, 1, -1, -1), base, ui::tokens::ink.resolve(look, 0.1), 0.5);
    if (!parts.count.isNull()) {
        painter.setFont(barCountFont());
        painter.setPen(ui::tokens::ink.resolve(look));
        const QRectF text = parts.count.adjusted(8, 0, -8, 0);
        // Cut short where the bar is narrow; there the digits just change.
        if (ui::InterfaceTextMetrics(painter.font()).horizontalAdvance(m_countText) <= text.width()) {
            m_countRoll->paint(painter, text, painter.font());
        } else {
            ui::drawInterfaceText(painter, text, Qt::AlignVCenter | Qt::AlignLeft,
                                  painter.fontMetrics().elidedText(m_countText, Qt::ElideRight, qCeil(text.width())),
                                  painter.font());
        }
    }
    if (!parts.buttons[selectAll].isNull()) {
        painter.setFont(barSelectAllFont());
        painter.setPen(ui::tokens::accent.resolve(look));
        ui::drawInterfaceText(painter, parts.buttons[selectAll], Qt::AlignCenter, QStringLiteral("Select All"), painter.font());
    }
    painter.setFont(barButtonFont());
    for (const BarEntry& entry : kBarEntries) {
        const QColor color = entry.button == trash ? ui::tokens::danger.resolve(look) : ui::tokens::ink.resolve(look);
        const QRectF r = parts.buttons[entry.button];
        painter.setOpacity(m_count == 0 ? 0.4 : 1.0);
        QColor fill = color;
        fill.setAlphaF(0.1F);
        capsule(painter, r, fill, Qt::transparent, 0);
        if (parts.compact) {
            ui::paintSymbol(painter, entry.symbol, QRectF(r.center().x() - 7, r.center().y() - 7, 14, 14), color);
            continue;
        }
        ui::paintSymbol(painter, entry.symbol, QRectF(r.left() + 10, r.center().y() - 7, 14, 14), color);
        painter.setPen(color);
        ui::drawInterfaceText(painter, r.adjusted(30, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(entry.title), painter.font());
    }
    painter.setOpacity(1);
    const QRectF d = parts.buttons[done];
    painter.setBrush(ui::tokens::accent.resolve(look));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(d, 7, 7);
    painter.setPen(Qt::white);
    painter.setFont(barDoneFont());
    ui::drawInterfaceText(painter, d, Qt::AlignCenter, QStringLiteral("Done"), painter.font());
}

void LibrarySelectionBar::mousePressEvent(QMouseEvent* event) {
    const Layout parts = layout();
    for (int button : {selectAll, copy, exportItems, trash, done}) {
        if (!parts.buttons[button].contains(event->position())) continue;
        if (isButtonEnabled(button)) m_pressed(button);
        return;
    }
}

namespace {

const QString kSelectTitle = QStringLiteral("Select");
const QString kDoneTitle = QStringLiteral("Done");
QFont selectFont() { return textFont(13); }
QFont doneFont() { return textFont(13, QFont::DemiBold); }

}  // namespace

LibrarySelectButton::LibrarySelectButton(QWidget* parent) : QPushButton(parent) {
    setFixedHeight(30);
    setFont(selectFont());
    setCursor(Qt::PointingHandCursor);
    // No click takes the keyboard from the grid; Tab reaches it.
    ui::setAccessibleChoice(*this, {}, kCapsuleRadius);
    m_look = new ui::MotionAnimation(
        [this](double) {
            updateGeometry();
            update();
        },
        0, this);
    setSelecting(false);
}

void LibrarySelectButton::setSelecting(bool selecting) {
    setText(selecting ? kDoneTitle : kSelectTitle);
    setToolTip(selecting ? QStringLiteral("Stop selecting") : QStringLiteral("Pick several captures to copy, export or delete"));
    m_look->animateTo(selecting ? 1 : 0, ui::quickEase, !isVisible() || ui::editorReduceMotion());
    update();  // in the appearance it is drawn in now
}

QSize LibrarySelectButton::sizeHint() const {
    const double done = std::clamp(m_look->value(), 0.0, 1.0);
    const double select = ui::InterfaceTextMetrics(selectFont()).horizontalAdvance(kSelectTitle);
    const double doneWidth = ui::InterfaceTextMetrics(doneFont()).horizontalAdvance(kDoneTitle);
    return {static_cast<int>(std::ceil(select + (doneWidth - select) * done)) + 2 * 12, 30};
}

void LibrarySelectButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::Appearance look = ui::appearanceFor(this);
    const double done = std::clamp(m_look->value(), 0.0, 1.0);
    capsule(painter, QRectF(rect()), ui::tokens::ink.resolve(look, 0.07 * (1 - done)), Qt::transparent, 0);
    painter.setPen(ui::mixPerceptual(ui::tokens::ink.resolve(look, 0.8), ui::tokens::accent.resolve(look), done));
    // The two words cross-fade, each in its own weight.
    for (const auto& [word, font, opacity] :
         {std::tuple{kSelectTitle, selectFont(), 1 - done}, std::tuple{kDoneTitle, doneFont(), done}}) {
        if (opacity <= 0) continue;
        painter.setOpacity(opacity);
        ui::drawInterfaceText(painter, QRectF(rect()), Qt::AlignCenter, word, font);
    }
}

LibraryDropOverlay::LibraryDropOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LibraryDropOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::Appearance look = ui::appearanceFor(this);
    const QColor accent = ui::tokens::accent.resolve(look);
    const QRectF area = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setBrush(ui::tokens::accent.resolve(look, 0.1));
    QPen dashed(accent, 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setDashPattern({6 / 1.5, 4 / 1.5});
    painter.setPen(dashed);
    painter.drawRoundedRect(area, 18, 18);
    painter.setFont(textFont(13, QFont::DemiBold));
    const QString label = QStringLiteral("Drop pictures and videos to add them");
    const double width = painter.fontMetrics().horizontalAdvance(label) + 14 + 22 + 14;
    const QRectF pill(area.center().x() - width / 2, area.center().y() - 17, width, 34);
    painter.setPen(Qt::NoPen);
    ui::paintShadow(painter, pill, 17, {accent, 0.5, 12, QPointF(0, 4)});
    painter.setBrush(accent);
    painter.drawRoundedRect(pill, 17, 17);
    // Symbol and text in the ink colour on the accent capsule.
    const QColor ink = ui::tokens::ink.resolve(look);
    ui::paintSymbol(painter, "arrow.down.doc.fill", QRectF(pill.left() + 14, pill.center().y() - 7, 14, 14), ink);
    painter.setPen(ink);
    ui::drawInterfaceText(painter, pill.adjusted(36, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft, label, painter.font());
}

}  // namespace library
