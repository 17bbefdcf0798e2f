#include "ui/widgets/IconChipTrack.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"

namespace ui {

namespace {

class IconChip : public QAbstractButton {
public:
    IconChip(IconChipLabel label, QWidget* parent)
        : QAbstractButton(parent), m_label(std::move(label)), m_press(0.92, this),
          m_plate(new MotionAnimation([this](double) { update(); }, 0, this)) {
        m_plate->setObjectName(QStringLiteral("selectionPlate"));
        setFixedSize(30, 24);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(QString::fromStdString(m_label.help));
        setAccessibleName(QString::fromStdString(m_label.help));
        m_press.follow(this);
    }
    bool selected = false;
    // Selection comes and goes on the track's spring (at once under reduce motion).
    void setChosen(bool chosen) {
        if (chosen == selected) return;
        selected = chosen;
        m_plate->animateTo(chosen ? 1 : 0, SpringCurve{0.25, 0.8, 0}, editorReduceMotion() || !isVisible());
        update();
    }
    MotionAnimation* plate() const { return m_plate; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_press.applyTo(p, QRectF(rect()).center());
        const bool dark = isDark(this);
        if (const double shown = std::clamp(m_plate->value(), 0.0, 1.0); shown > 0) {
            QPainterPath plate;
            plate.addRoundedRect(QRectF(rect()), 7, 7);
            p.save();
            p.setOpacity(p.opacity() * shown);
            paintShadow(p, plate, ShadowStyle{Qt::black, dark ? 0.4 : 0.12, 2, QPointF(0, 1)});
            p.fillPath(plate, dark ? alpha(Qt::white, 0.15) : QColor(Qt::white));
            p.restore();
        }
        const QColor ink = selected ? tokens::textPrimary.resolve(this) : tokens::textSecondary.resolve(this);
        if (!m_label.symbol.empty()) {
            paintSymbol(p, m_label.symbol, QRectF(8, 5, 14, 14), ink, kSymbolSemibold);
        } else {
            p.setFont(m_label.font);
            p.setPen(ink);
            p.drawText(rect(), Qt::AlignCenter, m_label.text);
        }
    }

private:
    IconChipLabel m_label;
    EditorPressFeedback m_press;
    MotionAnimation* m_plate;  // the selected plate's opacity
};

}  // namespace

IconChipTrack::IconChipTrack(std::vector<IconChipLabel> labels, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    row->setSizeConstraint(QLayout::SetFixedSize);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* chip = new IconChip(std::move(labels[i]), this);
        connect(chip, &QAbstractButton::clicked, this, [this, i] {
            if (onTap) onTap(static_cast<int>(i));
        });
        row->addWidget(chip);
        m_chips.push_back(chip);
    }
    m_selected.assign(m_chips.size(), false);
}

void IconChipTrack::setSelected(const std::vector<bool>& selected) {
    for (std::size_t i = 0; i < m_chips.size(); ++i) {
        const bool on = i < selected.size() && selected[i];
        m_selected[i] = on;
        static_cast<IconChip*>(m_chips[i])->setChosen(on);
        m_chips[i]->setAccessibleDescription(on ? QStringLiteral("selected") : QString());
        m_chips[i]->update();
    }
}

void IconChipTrack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 9, 9);
    p.fillPath(track, isDark(this) ? alpha(Qt::white, 0.06) : alpha(Qt::black, 0.05));
}

}  // namespace ui
