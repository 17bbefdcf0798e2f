#include "studio/view/StudioProgressPills.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "studio/view/StudioWindowTexts.h"
#include "ui/DesignTokens.h"
#include "ui/MonospacedDigits.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/RollingText.h"

namespace studio {

namespace {

QPushButton* cancelCross(const QString& help, int side, double glyph, QColor color, QColor fill, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFixedSize(side, side);
    button->setFlat(true);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setCursor(Qt::ArrowCursor);
    button->setIcon(QIcon(ui::symbolPixmap("xmark", QSize(int(glyph), int(glyph)), color, parent->devicePixelRatioF(),
                                           ui::kSymbolRegular * 1.6)));
    button->setStyleSheet(QString("QPushButton { border: none; border-radius: %1px; background: %2; }")
                              .arg(side / 2)
                              .arg(fill.name(QColor::HexArgb)));
    return button;
}

// The percentage in digits of one width; a new figure rolls in, counting up, from the last one
// while the words before it stay (at once under reduce motion).
ui::RollingText* percentText(const QFont& font, const QColor& color, QWidget* parent) {
    auto* text = new ui::RollingText(ui::editorReduceMotion() ? nullptr : &ui::motionClock(),
                                     ui::SpringCurve{0.2, 0.85, 0}, ui::RollingText::Direction::countsUp, parent);
    text->setKeepsCommonStart(true);
    text->setFont(ui::monospacedDigits(font));
    text->setColor(color);
    return text;
}

}  // namespace

SharePill::SharePill(std::string stage, double progress, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent) {
    setObjectName("sharePill");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 0, 0);
    row->setSpacing(6);
    m_ring = new ui::EditorProgressRing(14, 2, this);
    row->addWidget(m_ring);
    m_text = percentText(ui::interfaceFont(12, QFont::Medium), ui::alpha(ui::tokens::textPrimary.resolve(this), 0.85),
                         this);
    row->addWidget(m_text);
    setProgress(stage, progress);
    m_cancel = cancelCross("Cancel Share", 16, 8.5, ui::tokens::textSecondary.resolve(this), Qt::transparent, this);
    connect(m_cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel) onCancel();
    });
    row->addWidget(m_cancel);
}

void SharePill::setProgress(const std::string& stage, double progress) {
    m_ring->setProgress(progress);
    m_text->setText(QString::fromStdString(stage + " " + studioPercentText(progress)));
}

QString SharePill::text() const { return m_text->text(); }

ExportProgressPill::ExportProgressPill(double progress, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent) {
    setObjectName("exportProgressPill");
    setFixedHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(8);
    m_ring = new ui::EditorProgressRing(14, 2, this);
    row->addWidget(m_ring);
    m_text = percentText(ui::interfaceFont(12.5, QFont::DemiBold), ui::tokens::textPrimary.resolve(this), this);
    row->addWidget(m_text);
    const QColor ink = ui::tokens::textPrimary.resolve(this);
    m_cancel = cancelCross("Cancel Export", 20, 9, ink, ui::alpha(ink, 0.14), this);
    connect(m_cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel) onCancel();
    });
    row->addWidget(m_cancel);
    setProgress(progress);
}

void ExportProgressPill::setProgress(double progress) {
    m_ring->setProgress(progress);
    m_text->setText(QString::fromStdString("Exporting " + studioPercentText(progress)));
}

QString ExportProgressPill::text() const { return m_text->text(); }

void ExportProgressPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ui::tokens::accent.resolve(this);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::alpha(accent, 0.18));
    painter.drawRoundedRect(capsule, radius, radius);
    painter.setPen(QPen(ui::alpha(accent, 0.35), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(capsule, radius, radius);
}

}  // namespace studio
