#include "annotation/editor/view/MotionExportCard.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RollingText.h"

namespace annotation {

namespace {

constexpr int kWidth = 340;
constexpr int kPadding = 18;
constexpr int kHeaderHeight = 36;
constexpr int kBarHeight = 6;
constexpr int kRowGap = 14;

}  // namespace

std::string motionExportSummary(motion::MotionVideoSize size, bool hasMusic) {
    std::string text = size == motion::MotionVideoSize::uhd ? "4K" : "1080p";
    text += " \u00B7 MP4 \u00B7 60 fps";
    if (hasMusic) text += " \u00B7 with music";
    return text;
}

int motionExportPercent(double progress) {
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    return static_cast<int>(std::round(p * 100));
}

MotionExportCard::MotionExportCard(motion::ScreenshotMotionSession& session, QWidget* parent)
    : QWidget(parent), m_session(session) {
    setFixedWidth(kWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(kPadding, kPadding + kHeaderHeight + kRowGap + kBarHeight + kRowGap, kPadding, kPadding);
    auto* footer = new QHBoxLayout();
    auto* note = new ui::TokenLabel(QStringLiteral("Saves to your export folder"), ui::tokens::textSecondary, this);
    note->setFont(ui::interfaceFont(11.5, QFont::Normal));
    footer->addWidget(note);
    footer->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_session.cancelExport(); });
    footer->addWidget(m_cancel);
    stack->addLayout(footer);
    setFixedHeight(sizeHint().height());

    m_fill = new ui::MotionAnimation([this](double) { update(); }, progress(), this);
    m_percent = new ui::RollingText(ui::editorReduceMotion() ? nullptr : &ui::motionClock(), ui::snappySpring,
                                    ui::RollingText::Direction::countsUp, this);
    m_percent->setFont(ui::numberFont(20, QFont::DemiBold));

    connect(&m_session, &motion::ScreenshotMotionSession::propertyChanged, this,
            [this](motion::MotionProperty property) {
                using motion::MotionProperty;
                if (property == MotionProperty::exportProgress || property == MotionProperty::videoSize ||
                    property == MotionProperty::soundtrack)
                    refresh();
            });
    refresh();
}

QString MotionExportCard::summaryText() const {
    return QString::fromStdString(motionExportSummary(m_session.videoSize(), m_session.soundtrack().has_value()));
}

QString MotionExportCard::percentText() const {
    return QStringLiteral("%1%").arg(motionExportPercent(m_session.exportProgress()));
}

double MotionExportCard::progress() const {
    const double p = m_session.exportProgress();
    return std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0;
}

double MotionExportCard::fillWidth() const {
    const double inner = kWidth - 2 * kPadding;
    return std::max(6.0, inner * std::clamp(m_fill->value(), 0.0, 1.0));
}

void MotionExportCard::refresh() {
    setAccessibleName(QStringLiteral("Exporting video, %1 percent").arg(motionExportPercent(m_session.exportProgress())));
    // Progress only falls when a new export starts over from 0: that shows at once.
    if (progress() < m_fill->target()) {
        m_fill->jumpTo(progress());
        m_percent->jumpTo(percentText());
    } else {
        m_fill->animateTo(progress(), ui::EaseCurve{ui::EaseCurve::Kind::easeOut, 0.2}, ui::editorReduceMotion());
        m_percent->setText(percentText());
    }
    // Right-aligned in the header row, centred on its height.
    m_percent->move(kWidth - kPadding - m_percent->width(), kPadding + (kHeaderHeight - m_percent->height()) / 2);
    update();
}

void MotionExportCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    ui::paintEditorSurface(p, card, 16, 24, this);

    const QColor accent = ui::tokens::accent.resolve(this);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    const QColor secondary = ui::tokens::textSecondary.resolve(this);
    const QRectF icon(kPadding, kPadding, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::alpha(accent, 0.14));
    p.drawEllipse(icon);
    ui::paintSymbol(p, "film", icon.adjusted(10, 10, -10, -10), accent, ui::kSymbolSemibold);

    const double textX = icon.right() + 12;
    p.setPen(primary);
    ui::drawInterfaceText(p, QRectF(textX, kPadding, 200, 18), Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("Exporting video"), ui::interfaceFont(14, QFont::DemiBold));
    p.setPen(secondary);
    ui::drawInterfaceText(p, QRectF(textX, kPadding + 20, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, summaryText(),
                          ui::interfaceFont(12, QFont::Normal));
    m_percent->setColor(primary);

    const QRectF bar(kPadding, kPadding + kHeaderHeight + kRowGap, kWidth - 2 * kPadding, kBarHeight);
    QPainterPath track;
    track.addRoundedRect(bar, 3, 3);
    p.fillPath(track, ui::alpha(primary, 0.1));
    QPainterPath fill;
    fill.addRoundedRect(QRectF(bar.topLeft(), QSizeF(fillWidth(), kBarHeight)), 3, 3);
    p.fillPath(fill, accent);
}

}  // namespace annotation
