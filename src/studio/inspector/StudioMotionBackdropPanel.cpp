#include "studio/inspector/StudioMotionBackdropPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "studio/inspector/MotionStyleTile.h"
#include "studio/inspector/StudioBackgroundEdits.h"
#include "studio/inspector/StudioInspectorTexts.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio {

namespace {

constexpr StudioMotionStyle kStyles[] = {StudioMotionStyle::aurora, StudioMotionStyle::mesh,
                                         StudioMotionStyle::waves,  StudioMotionStyle::bokeh,
                                         StudioMotionStyle::spin,   StudioMotionStyle::pulse};
constexpr StudioMotionPalette kPalettes[] = {
    StudioMotionPalette::ocean, StudioMotionPalette::sunset, StudioMotionPalette::forest,
    StudioMotionPalette::candy, StudioMotionPalette::midnight};

}  // namespace

StudioMotionBackdropPanel::StudioMotionBackdropPanel(RecordingStudioModel& model,
                                                     StudioBackgroundSidebarState& state,
                                                     const ui::InspectorContext& context,
                                                     QWidget* parent)
    : QWidget(parent), m_model(model), m_state(state) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget(this);
    outer->addWidget(m_body);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    const StudioMotionBackground shown =
        model.style().motionBackground.value_or(firstMotionBackground());
    auto* tiles = new QWidget(m_body);
    auto* grid = new QGridLayout(tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    int index = 0;
    for (const StudioMotionStyle style : kStyles) {
        auto* tile = new MotionStyleTile(style, shown.palette, style == shown.style, tiles);
        connect(tile, &QAbstractButton::clicked, this,
                [this, style] { setMotionStyle(m_model, m_state, style); });
        grid->addWidget(tile, index / 3, index % 3);
        m_tiles.push_back(tile);
        ++index;
    }
    column->addWidget(tiles);

    auto* colours = new QWidget(m_body);
    auto* row = new QHBoxLayout(colours);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* label = new ui::TokenLabel(QStringLiteral("Colours"), ui::tokens::textPrimary, colours);
    label->setFont(ui::interfaceFont(13, QFont::Normal));
    row->addWidget(label);
    row->addStretch(1);
    row->addSpacing(8);
    for (const StudioMotionPalette palette : kPalettes) {
        auto* swatch = new MotionPaletteSwatch(palette, palette == shown.palette, colours);
        connect(swatch, &QAbstractButton::clicked, this,
                [this, palette] { setMotionPalette(m_model, m_state, palette); });
        row->addWidget(swatch, 0, Qt::AlignVCenter);
        m_swatches.push_back(swatch);
    }
    column->addWidget(colours);

    auto* card = new ui::InspectorCard(context, m_body);
    m_speed = new ui::RichSlider({"Speed", {0.25, 2.0}, 1.0, factorText, std::nullopt}, shown.speed,
                                 card->childContext());
    m_speed->setValueBinding = [this](double speed) { setMotionSpeed(m_model, m_state, speed); };
    card->addRow(m_speed);
    column->addWidget(card);
    refresh();
}

void StudioMotionBackdropPanel::refresh() {
    const auto& motion = m_model.style().motionBackground;
    m_body->setVisible(motion.has_value());
    if (!motion) return;
    for (MotionStyleTile* tile : m_tiles) {
        tile->setPalette(motion->palette);
        tile->setSelected(tile->style() == motion->style);
    }
    for (MotionPaletteSwatch* swatch : m_swatches)
        swatch->setSelected(swatch->motionPalette() == motion->palette);
    m_speed->setValue(motion->speed);
}

}  // namespace studio
