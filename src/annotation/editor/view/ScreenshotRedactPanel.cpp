#include "annotation/editor/view/ScreenshotRedactPanel.h"

#include <algorithm>
#include <chrono>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/SmartRedactionDetector.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AppearTransition.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorKitLogic.h"
#include "ui/widgets/EditorSpinner.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"
#include "ui/widgets/RollingText.h"
#include "ui/widgets/ShadowEffect.h"

namespace annotation {

namespace {

constexpr SmartRedactionKind kKinds[] = {SmartRedactionKind::email,  SmartRedactionKind::phone,
                                         SmartRedactionKind::card,   SmartRedactionKind::link,
                                         SmartRedactionKind::secret, SmartRedactionKind::address,
                                         SmartRedactionKind::amount, SmartRedactionKind::face};
constexpr SmartRedactionCover kCovers[] = {SmartRedactionCover::blur, SmartRedactionCover::pixelate,
                                           SmartRedactionCover::bar};

std::string counted(std::int64_t n, const char* one, const char* many) {
    return n == 1 ? std::string(one) : std::string(many) + " " + std::to_string(n) + " details";
}

}  // namespace

std::string redactStatusText(bool isSearching, bool isCurrent, std::int64_t found) {
    if (isSearching) return "Looking for private details\u2026";
    if (!isCurrent) return "Ready to look";
    if (found == 1) return "Found 1 private detail.";
    if (found > 1) return "Found " + std::to_string(found) + " private details.";
    return "Nothing private found.";
}

std::string redactHideTitle(std::int64_t hideCount) {
    if (hideCount <= 0) return "Nothing to hide";
    return counted(hideCount, "Hide 1 detail", "Hide");
}

std::string redactShowTitle(std::int64_t liveCovers) { return counted(liveCovers, "Show 1 detail", "Show"); }

std::string redactNoticeTitle(std::int64_t placed) { return counted(placed, "Hid 1 detail", "Hid"); }

std::string_view title(SmartRedactionCover cover) {
    switch (cover) {
    case SmartRedactionCover::blur: return "Blur";
    case SmartRedactionCover::pixelate: return "Pixelate";
    case SmartRedactionCover::bar: return "Black bar";
    }
    return "Blur";
}

// --- kind row ----------------------------------------------------------------------------

RedactKindRow::RedactKindRow(SmartRedactionKind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setFixedWidth(18);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(ui::symbolPixmap(symbol(kind), QSize(12, 12), ui::tokens::textSecondary.resolve(this),
                                     devicePixelRatioF()));
    line->addWidget(icon);
    auto* name = new ui::TokenLabel(QString::fromStdString(std::string(title(kind))), ui::tokens::textPrimary, this);
    name->setFont(ui::interfaceFont(13, QFont::Normal));
    line->addWidget(name);
    line->addStretch(1);
    m_count = new ui::TokenLabel(QString(), ui::tokens::textSecondary, this);
    m_count->setFont(ui::fontCounter());
    m_count->hide();
    line->addWidget(m_count);
    m_switch = new ui::EditorSwitch(std::string(title(kind)), this);
    line->addWidget(m_switch);
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
}

void RedactKindRow::set(std::int64_t count, bool isCounted, bool isOn) {
    const bool showsCount = isCounted && count > 0;
    m_count->setVisible(showsCount);
    if (showsCount) m_count->setText(QString::number(count));
    m_opacity = isCounted && count == 0 ? 0.55 : 1.0;
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(m_opacity);
    setAccessibleDescription(isCounted ? QStringLiteral("%1 found").arg(count) : QString());
    m_switch->setOn(isOn);
}

// --- cover button ------------------------------------------------------------------------

RedactCoverButton::RedactCoverButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Its text changes its digits rolling, counting up; the words around them stay.
    m_title = new ui::TextRoll(&ui::motionClock(), ui::snappySpring, ui::TextRoll::Direction::countsUp, *this);
    m_title->setKeepsCommonStart(true);
    m_title->setKeepsCommonEnd(true);
    setFixedHeight(38);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With something to hide, the Hide button casts accent at 35 %, radius 6, 3 points down,
    // dimmed with the button while it can't be pressed.
    new ui::ShadowEffect(
        *this,
        [this]() -> std::optional<ui::ShadowEffect::Cast> {
            if (!castsShadow()) return std::nullopt;
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            const double opacity = 0.35 * (isEnabled() ? 1 : ui::kEditorDisabledOpacity);
            return ui::ShadowEffect::Cast{shape, {ui::tokens::accent.resolve(this), opacity, 6, QPointF(0, 3)}};
        },
        QMarginsF(8, 8, 8, 11));
}

void RedactCoverButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) graphicsEffect()->update();
}

void RedactCoverButton::set(Kind kind, const std::string& title, bool hasDetails) {
    m_kind = kind;
    m_prominent = kind == Kind::hide && hasDetails;
    setText(QString::fromStdString(title));
    m_title->setText(text(), ui::editorReduceMotion());
    setAccessibleName(text());
    graphicsEffect()->update();
    setToolTip(kind == Kind::show ? QStringLiteral("Take the covers off again")
                                  : QStringLiteral("Every cover stays editable: move it, resize it or delete it. To "
                                                   "hide something by hand, use Blur or Pixelate in Annotate."));
    update();
}

void RedactCoverButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(0.97, 0.97);
        p.translate(-width() / 2.0, -height() / 2.0);
    }
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, 10, 10);
    QColor label;
    if (m_prominent) {
        if (!isEnabled()) p.setOpacity(ui::kEditorDisabledOpacity);
        const QColor accent = ui::tokens::accent.resolve(this);
        p.fillPath(shape, accent);
        QLinearGradient sheen(area.topLeft(), area.bottomLeft());
        sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.16f));
        sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        p.fillPath(shape, sheen);
        label = Qt::white;
    } else {
        p.fillPath(shape, ui::tokens::controlFill.resolve(this));
        label = m_kind == Kind::show ? ui::tokens::textPrimary.resolve(this) : ui::tokens::textTertiary.resolve(this);
    }
    const QFont font = ui::interfaceFont(13, QFont::DemiBold);
    const double textWidth = ui::InterfaceTextMetrics(font).horizontalAdvance(text());
    const double group = 14 + 8 + textWidth;
    const double left = (width() - group) / 2;
    ui::paintSymbol(p, m_kind == Kind::show ? "eye" : "eye.slash", QRectF(left, height() / 2.0 - 7, 14, 14), label,
                    ui::kSymbolSemibold);
    p.setPen(label);
    m_title->paint(p, QRectF(left + 22, 0, textWidth + 2, height()), font);
}

// --- panel -------------------------------------------------------------------------------

ScreenshotRedactPanel::ScreenshotRedactPanel(AnnotationEditorModel& model, std::function<void()> onEditorAction,
                                             std::function<void(notch::NotchNotice)> showNotice,
                                             const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_onEditorAction(std::move(onEditorAction)),
      m_showNotice(std::move(showNotice)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* accessory = new QWidget;
    auto* accessoryRow = new QHBoxLayout(accessory);
    accessoryRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ui::EditorSpinner(12, accessory);
    accessoryRow->addWidget(m_spinner);
    m_refresh = new ui::EditorIconButton("arrow.clockwise", "Read the screenshot again", accessory);
    connect(m_refresh, &QAbstractButton::clicked, this, &ScreenshotRedactPanel::readAgain);
    accessoryRow->addWidget(m_refresh);
    auto* search = new ui::InspectorGroup("Smart Redact", context, accessory, this);
    m_status = new ui::TokenLabel(QString(), ui::tokens::textSecondary, search);
    m_status->setFont(ui::interfaceFont(12, QFont::Normal));
    m_status->setWordWrap(true);
    m_status->setToolTip(QStringLiteral("Reads the screenshot on this computer for private details. Nothing is uploaded."));
    search->addWidget(m_status);
    m_foundHolder = new QWidget(search);
    m_foundStack = new QVBoxLayout(m_foundHolder);
    m_foundStack->setContentsMargins(0, 0, 0, 0);
    m_foundContext = search->childContext();
    search->addWidget(m_foundHolder);
    column->addWidget(search);

    auto* coverGroup = new ui::InspectorGroup("Cover with", context, nullptr, this);
    auto* coverColumn = new QWidget(coverGroup);
    auto* coverStack = new QVBoxLayout(coverColumn);
    coverStack->setContentsMargins(0, 0, 0, 0);
    coverStack->setSpacing(12);
    auto* coverCard = new ui::InspectorCard(coverGroup->childContext(), coverColumn);
    m_style = new ui::InspectorMenuRow("Style", {"Blur", "Pixelate", "Black bar"}, 0, coverCard);
    m_style->chips()->onSelect = [this](int index) { pickCover(kCovers[index]); };
    coverCard->addRow(m_style);
    m_strength = new ui::RichSlider({.title = "Strength",
                                     .range = {0.15, 1.0},
                                     .defaultValue = 0.55,
                                     .valueText = [](double value) { return ui::percentText(value); },
                                     .fillOrigin = std::nullopt},
                                    m_model.redactionDensity(), coverCard->childContext(), coverCard);
    m_strength->onChange = [this] {
        if (m_onEditorAction) m_onEditorAction();
    };
    m_strength->setValueBinding = [this](double value) { m_model.setRedactionDensity(value); };
    coverCard->addRow(m_strength);
    coverStack->addWidget(coverCard);
    m_cover = new RedactCoverButton(coverColumn);
    connect(m_cover, &QAbstractButton::clicked, this, [this] {
        if (m_cover->buttonKind() == RedactCoverButton::Kind::show)
            showCovers();
        else
            hideCovers();
    });
    coverStack->addWidget(m_cover);
    // Room below the Hide button for its shadow, taken from the group's own bottom margin.
    constexpr int kCoverShadowRoom = 9;
    coverStack->setContentsMargins(0, 0, 0, kCoverShadowRoom);
    if (QLayout* groupLayout = coverGroup->layout()) {
        QMargins margins = groupLayout->contentsMargins();
        margins.setBottom(std::max(0, margins.bottom() - kCoverShadowRoom));
        groupLayout->setContentsMargins(margins);
    }
    coverGroup->addWidget(coverColumn);
    column->addWidget(coverGroup);

    auto* kindsGroup = new ui::InspectorGroup("Kinds to Hide", context, nullptr, this);
    auto* kindsCard = new ui::InspectorCard(kindsGroup->childContext(), kindsGroup);
    for (SmartRedactionKind kind : kKinds) {
        auto* row = new RedactKindRow(kind, kindsCard);
        row->toggle()->onChange = [this, kind](bool on) { switchKind(kind, on); };
        kindsCard->addRow(row);
        m_kindRows.push_back(row);
    }
    kindsGroup->addWidget(kindsCard);
    column->addWidget(kindsGroup);

    connect(&m_model, &AnnotationEditorModel::propertyChanged, this, [this](EditorProperty property) {
        if (property == EditorProperty::baseImageURL) lookOnShow(true);
        refresh();
    });
    refresh();
    lookOnShow(false);
}

std::vector<SmartRedactionKind> ScreenshotRedactPanel::foundKinds() const {
    std::vector<SmartRedactionKind> kinds;
    for (SmartRedactionKind kind : kKinds)
        if (m_model.smartRedactionCount(kind) > 0) kinds.push_back(kind);
    return kinds;
}

std::int64_t ScreenshotRedactPanel::liveCoverCount() const {
    std::int64_t live = 0;
    for (const AnnoShapeID& id : m_model.smartRedactionShapeIDs())
        if (m_model.engine().shapeExists(id)) ++live;
    return live;
}

void ScreenshotRedactPanel::lookOnShow(bool pictureChanged) {
    // A search still running is for the picture before the change (a crop, its undo): its
    // details would be dropped and the panel left waiting, so the new picture is read instead.
    if (pictureChanged && m_model.isSmartRedacting()) m_model.cancelSmartRedaction();
    if (!m_model.hasCurrentSmartRedactionScan()) m_model.startSmartRedactionScan();
}

void ScreenshotRedactPanel::readAgain() {
    if (m_onEditorAction) m_onEditorAction();
    m_model.startSmartRedactionScan();
}

void ScreenshotRedactPanel::recover() {
    if (liveCoverCount() == 0) return;
    if (m_model.applySmartRedaction() == 0) m_model.clearSmartRedactionShapes();
}

void ScreenshotRedactPanel::switchKind(SmartRedactionKind kind, bool hidden) {
    if (m_onEditorAction) m_onEditorAction();
    m_model.setSmartRedactionKind(kind, hidden);
    recover();
}

void ScreenshotRedactPanel::pickCover(SmartRedactionCover cover) {
    if (m_onEditorAction) m_onEditorAction();
    // The model stores the style (and writes it) even when it is the one already chosen.
    m_model.setSmartRedactionCover(cover);
    recover();
}

void ScreenshotRedactPanel::hideCovers() {
    if (m_onEditorAction) m_onEditorAction();
    const std::int64_t placed = m_model.applySmartRedaction();
    if (placed >= 1 && m_showNotice) {
        m_showNotice({.symbol = "eye.slash",
                      .title = redactNoticeTitle(placed),
                      .duration = std::chrono::duration<double>(2.2)});
    }
}

void ScreenshotRedactPanel::showCovers() {
    if (m_onEditorAction) m_onEditorAction();
    m_model.clearSmartRedactionShapes();
}

void ScreenshotRedactPanel::rebuildFound() {
    const std::vector<SmartRedactionKind> kinds = foundKinds();
    if (kinds == m_shownFound && (m_foundCard != nullptr) == !kinds.empty()) return;
    m_shownFound = kinds;
    m_foundRows.clear();
    if (m_foundCard) {
        m_foundCard->hide();
        m_foundStack->removeWidget(m_foundCard);
        m_foundCard->deleteLater();
        m_foundCard = nullptr;
    }
    if (kinds.empty()) return;
    m_foundCard = new ui::InspectorCard(m_foundContext, m_foundHolder);
    for (SmartRedactionKind kind : kinds) {
        auto* row = new RedactKindRow(kind, m_foundCard);
        row->toggle()->onChange = [this, kind](bool on) { switchKind(kind, on); };
        m_foundCard->addRow(row);
        m_foundRows.push_back(row);
    }
    m_foundStack->addWidget(m_foundCard);
}

void ScreenshotRedactPanel::refresh() {
    const bool searching = m_model.isSmartRedacting();
    const bool current = m_model.hasCurrentSmartRedactionScan();
    const std::int64_t found = current ? static_cast<std::int64_t>(m_model.smartRedactionRegions().size()) : 0;
    // A new status cross-fades with the old one.
    const QString status = QString::fromStdString(redactStatusText(searching, current, found));
    if (status != m_status->text()) {
        ui::crossFade(*m_status, [this, status] { m_status->setText(status); },
                      ui::EaseCurve{ui::EaseCurve::Kind::easeInOut, 0.2});
    }
    m_spinner->setVisible(searching);
    m_refresh->setVisible(!searching && current);

    rebuildFound();
    const auto& hidden = m_model.smartRedactionKinds();
    for (RedactKindRow* row : m_foundRows)
        row->set(m_model.smartRedactionCount(row->kind()), current, hidden.contains(row->kind()));
    for (RedactKindRow* row : m_kindRows)
        row->set(m_model.smartRedactionCount(row->kind()), current, hidden.contains(row->kind()));

    const SmartRedactionCover cover = m_model.smartRedactionCover();
    for (int i = 0; i < 3; ++i)
        if (kCovers[i] == cover) m_style->chips()->setSelected(i);
    m_strength->setValue(m_model.redactionDensity());
    m_strength->setEnabled(cover != SmartRedactionCover::bar);

    const std::int64_t live = liveCoverCount();
    if (live > 0) {
        m_cover->set(RedactCoverButton::Kind::show, redactShowTitle(live));
        m_cover->setEnabled(true);
    } else {
        const std::int64_t hide = m_model.selectedSmartRedactionCount();
        m_cover->set(RedactCoverButton::Kind::hide, redactHideTitle(hide), hide > 0);
        m_cover->setEnabled(hide > 0 && !searching);
    }
}

}  // namespace annotation
