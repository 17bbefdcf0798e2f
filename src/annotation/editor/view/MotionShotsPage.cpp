#include "annotation/editor/view/MotionShotsPage.h"

#include <cmath>
#include <cstdio>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "annotation/editor/look/LookThumbnail.h"
#include "annotation/editor/look/TiltPreset.h"
#include "annotation/editor/view/CardRowTitle.h"
#include "annotation/editor/view/MotionShotRow.h"
#include "annotation/editor/view/MotionShotThumbnail.h"
#include "annotation/editor/view/PanelButtons.h"
#include "annotation/editor/view/TiltPresetTile.h"
#include "ui/DesignTokens.h"
#include "ui/ReadoutTexts.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace annotation {

namespace {

QString summaryText(const motion::MotionPlan& plan) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%zu \u00B7 %.1fs", plan.shots.size(), plan.totalDuration());
    return QString::fromUtf8(buffer);
}

}  // namespace

QVBoxLayout* motionPageColumn(QWidget* owner, int spacing) {
    auto* stack = new QVBoxLayout(owner);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    return stack;
}

MotionShotsPage::MotionShotsPage(motion::ScreenshotMotionSession& session, MotionPagePicture picture,
                                 const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_session(session), m_picture(std::move(picture)) {
    auto* page = motionPageColumn(this, 0);

    auto* accessory = new QWidget;
    auto* accessoryRow = new QHBoxLayout(accessory);
    accessoryRow->setContentsMargins(0, 0, 0, 0);
    accessoryRow->setSpacing(10);
    m_summary = new ui::TokenLabel(QString(), ui::tokens::textSecondary, accessory);
    m_summary->setFont(ui::numberFont(11, QFont::Normal));
    accessoryRow->addWidget(m_summary);
    m_add = new AccentTextButton("Add", "Add a shot after this one", accessory);
    m_add->setPressedScale(0.9);
    m_add->setSymbol("plus");
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_session.addShot(); });
    accessoryRow->addWidget(m_add);

    auto* group = new ui::InspectorGroup("Shots", context, accessory, this);
    auto* content = new QWidget(group);
    auto* contentStack = motionPageColumn(content, 4);
    m_list = new QWidget(content);
    m_listStack = motionPageColumn(m_list, 0);
    contentStack->addWidget(m_list);

    // The selected shot's controls: aim, the card of values, the angle.
    m_controls = new QWidget(content);
    auto* blocks = motionPageColumn(m_controls, 18);
    auto* aim = new QWidget(m_controls);
    auto* aimStack = motionPageColumn(aim, 8);
    auto* heading = new QHBoxLayout();
    heading->setSpacing(6);
    m_shotHeading = new ui::TokenLabel(QString(), ui::tokens::textPrimary, aim);
    m_shotHeading->setFont(ui::interfaceFont(12.5, QFont::DemiBold));
    heading->addWidget(m_shotHeading);
    auto* lookAt = new ui::TokenLabel(QString::fromUtf8("\u00B7 Look at"), ui::tokens::textSecondary, aim);
    lookAt->setFont(ui::interfaceFont(12.5, QFont::Normal));
    heading->addWidget(lookAt);
    heading->addStretch(1);
    aimStack->addLayout(heading);
    m_pad = new MotionAimPad(m_picture.image, m_picture.imageSize, {0.5, 0.5}, 1, aim);
    m_pad->onChange = [this](UnitPoint focus) {
        edit([focus](motion::MotionShot& shot) { shot.focus = focus; }, true);
    };
    aimStack->addWidget(m_pad);
    blocks->addWidget(aim);

    auto* card = new ui::InspectorCard(group->childContext(), m_controls);
    auto* titleRow = new QWidget(card);
    auto* titleLine = new QHBoxLayout(titleRow);
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(10);
    titleLine->addWidget(new CardRowTitle("Title", titleRow));
    m_title = new QLineEdit(titleRow);
    m_title->setAccessibleName(QStringLiteral("Title"));
    m_title->setPlaceholderText(QStringLiteral("Add words"));
    m_title->setFrame(false);
    m_title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_title->setFont(ui::interfaceFont(13, QFont::Normal));
    m_title->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&](motion::MotionShot& shot) { shot.title = text.toStdString(); }, false);
    });
    titleLine->addWidget(m_title, 1);
    card->addRow(titleRow);

    m_zoom = new ui::RichSlider({"Zoom", {motion::kShotZoomRange.lo, motion::kShotZoomRange.hi}, 1.0, [](double v) { return ui::zoomAmountText(v); }, {}}, 1,
                                card->childContext());
    m_zoom->setValueBinding = [this](double v) {
        edit([v](motion::MotionShot& shot) { shot.zoom = std::round(v * 20) / 20; }, true);
    };
    card->addRow(m_zoom);
    m_hold = new ui::RichSlider({"Hold", {motion::kShotHoldRange.lo, motion::kShotHoldRange.hi}, 1.4,
                                 [](double v) {
                                     char buffer[32];
                                     std::snprintf(buffer, sizeof buffer, "%.1fs", v);
                                     return std::string(buffer);
                                 },
                                 {}},
                                1.4, card->childContext());
    m_hold->setValueBinding = [this](double v) {
        edit([v](motion::MotionShot& shot) { shot.hold = std::round(v * 10) / 10; }, true);
    };
    card->addRow(m_hold);
    auto* holdStill = new ui::InspectorSwitch("Hold still", false, card);
    holdStill->setToolTip(QStringLiteral(
        "Keep this shot completely still while it holds, for something that has to be read"));
    m_holdStill = holdStill->control();
    m_holdStill->onChange = [this](bool on) {
        edit([on](motion::MotionShot& shot) { shot.holdsStill = on; }, true);
    };
    card->addRow(holdStill);
    blocks->addWidget(card);

    auto* angle = new QWidget(m_controls);
    auto* angleStack = motionPageColumn(angle, 8);
    m_shuffle = new ui::InspectorShuffleLabel("Angle", "Turn this shot to another angle at random  R",
                                              [this] { m_session.turnSelectedShotToRandomAngle(); }, angle);
    angleStack->addWidget(m_shuffle);
    auto* grid = new QWidget(angle);
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(8);
    int index = 0;
    const std::optional<QImage> tilePicture =
        m_picture.image ? makeLookThumbnailPicture(*m_picture.image) : std::nullopt;
    for (const TiltPreset preset : allTiltPresets()) {
        auto* tile = new TiltPresetTile(preset, m_picture.backdrop, false, grid);
        tile->setLookPicture(tilePicture);
        connect(tile, &QAbstractButton::clicked, this, [this, preset] {
            edit([preset](motion::MotionShot& shot) { shot.angle = preset; }, true);
        });
        cells->addWidget(tile, index / 3, index % 3);
        m_angles.push_back(tile);
        ++index;
    }
    for (int c = 0; c < 3; ++c) cells->setColumnStretch(c, 1);
    angleStack->addWidget(grid);
    blocks->addWidget(angle);
    contentStack->addWidget(m_controls);

    group->addWidget(content);
    page->addWidget(group);
    page->addStretch(1);

    connect(&m_session, &motion::ScreenshotMotionSession::propertyChanged, this,
            [this](motion::MotionProperty property) {
                if (property == motion::MotionProperty::plan ||
                    property == motion::MotionProperty::selectedShotID)
                    refresh();
            });
    refresh();
}

std::optional<motion::MotionShot> MotionShotsPage::selectedShot() const {
    const auto index = m_session.selectedShotIndex();
    if (!index) return std::nullopt;
    return m_session.plan().shots[*index];
}

void MotionShotsPage::edit(const std::function<void(motion::MotionShot&)>& change, bool showingStart) {
    std::optional<motion::MotionShot> shot = selectedShot();
    if (!shot) return;
    change(*shot);
    m_session.replaceShot(*shot, showingStart);
}

void MotionShotsPage::rebuildList() {
    for (MotionShotRow* row : m_rows) row->deleteLater();
    for (MotionGlideRow* glide : m_glides) glide->deleteLater();
    while (m_listStack->count() > 0) delete m_listStack->takeAt(0);
    m_rows.clear();
    m_glides.clear();
    m_listedIDs.clear();
    const motion::MotionPlan& plan = m_session.plan();
    for (std::size_t i = 0; i < plan.shots.size(); ++i) {
        if (i > 0) {
            auto* glide = new MotionGlideRow(plan.moveDuration(), plan.feel, m_list);
            m_listStack->addWidget(glide);
            m_glides.push_back(glide);
        }
        const QUuid id = plan.shots[i].id;
        auto* row = new MotionShotRow({}, m_list);
        row->onSelect = [this, id] { m_session.select(id); };
        row->onMove = [this, id](int by) { m_session.moveShot(id, by); };
        row->onDuplicate = [this, id] { m_session.duplicateShot(id); };
        row->onRemove = [this, id] { m_session.deleteShot(id); };
        m_listStack->addWidget(row);
        m_rows.push_back(row);
        m_listedIDs.push_back(id);
    }
}

void MotionShotsPage::refresh() {
    const motion::MotionPlan& plan = m_session.plan();
    m_summary->setText(summaryText(plan));

    std::vector<QUuid> ids;
    for (const motion::MotionShot& shot : plan.shots) ids.push_back(shot.id);
    if (ids != m_listedIDs) rebuildList();
    const std::size_t count = plan.shots.size();
    for (std::size_t i = 0; i < count; ++i) {
        const motion::MotionShot& shot = plan.shots[i];
        m_rows[i]->setFields({.index = static_cast<int>(i),
                              .shot = shot,
                              .hold = plan.holdDuration(shot),
                              .image = m_picture.image,
                              .imageSize = m_picture.imageSize,
                              .isSelected = m_session.selectedShotID() == shot.id,
                              .isFirst = i == 0,
                              .isLast = i + 1 == count,
                              .canMoveEarlier = i > 0,
                              .canMoveLater = i + 1 < count,
                              .canRemove = count > 1});
    }
    for (MotionGlideRow* glide : m_glides) glide->setGlide(plan.moveDuration(), plan.feel);

    const auto index = m_session.selectedShotIndex();
    m_controls->setVisible(index.has_value());
    if (!index) return;
    const motion::MotionShot& shot = plan.shots[*index];
    m_shotHeading->setText(QStringLiteral("Shot %1").arg(*index + 1));
    m_pad->setAim(shot.focus, shot.zoom);
    const QString title = QString::fromStdString(shot.title);
    if (m_title->text() != title) m_title->setText(title);
    if (!m_zoom->isDragging()) m_zoom->setValue(shot.zoom);
    if (!m_hold->isDragging()) m_hold->setValue(shot.hold);
    m_holdStill->setOn(shot.holdsStill);
    for (TiltPresetTile* tile : m_angles) tile->setSelected(tile->preset() == shot.angle);
}

}  // namespace annotation
