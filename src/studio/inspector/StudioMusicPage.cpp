#include "studio/inspector/StudioMusicPage.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "studio/inspector/StudioInspectorTexts.h"
#include "studio/inspector/StudioSoundEdits.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorCircleButton.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorKitLogic.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio {

namespace {

constexpr double kTile = 28;
constexpr double kLeading = 9;
constexpr double kTrailing = 5;
constexpr double kGap = 10;

QFont wholeVideoFont() { return ui::interfaceFont(12, QFont::Medium); }

}  // namespace

// --- Music row

StudioMusicRow::StudioMusicRow(QWidget* parent) : QWidget(parent) {
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_clear = ui::makeInspectorClearButton("Remove the music", this);
}

void StudioMusicRow::setSong(std::string name, std::string subtitle) {
    m_name = std::move(name);
    m_subtitle = std::move(subtitle);
    setToolTip(QString::fromStdString(m_name));
    setAccessibleName(toolTip());
    update();
}

void StudioMusicRow::resizeEvent(QResizeEvent*) {
    const QSize size = m_clear->sizeHint();
    m_clear->setGeometry(width() - static_cast<int>(kTrailing) - size.width(), (height() - size.height()) / 2,
                         size.width(), size.height());
}

void StudioMusicRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 11, 11);
    p.fillPath(plate, ui::alpha(primary, 0.055));

    const QColor green = ui::tokens::musicTint.resolve(this);
    const QRectF tile(kLeading, (height() - kTile) / 2, kTile, kTile);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 8, 8);
    p.fillPath(tileShape, ui::alpha(green, 0.16));
    ui::paintSymbol(p, "music.note", tile.adjusted(8, 8, -8, -8), green, ui::kSymbolSemibold);

    const double x = tile.right() + kGap;
    const double room = std::max(0.0, m_clear->geometry().left() - 4 - kGap - x);
    const QFont nameFont = ui::interfaceFont(13, QFont::Medium);
    const QFont subtitleFont = ui::numberFont(11, QFont::Normal);
    const double nameHeight = QFontMetricsF(nameFont).height();
    const double subtitleHeight = QFontMetricsF(subtitleFont).height();
    const double top = (height() - nameHeight - 1 - subtitleHeight) / 2;
    p.setFont(nameFont);
    p.setPen(primary);
    p.drawText(QRectF(x, top, room, nameHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(nameFont).elidedText(QString::fromStdString(m_name), Qt::ElideMiddle, room));
    p.setFont(subtitleFont);
    p.setPen(ui::tokens::textSecondary.resolve(this));
    p.drawText(QRectF(x, top + nameHeight + 1, room, subtitleHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(subtitleFont).elidedText(QString::fromStdString(m_subtitle), Qt::ElideRight, room));
}

// --- Whole video

StudioWholeVideoButton::StudioWholeVideoButton(QWidget* parent) : QAbstractButton(parent), m_press(0.95, this) {
    setText(QStringLiteral("Whole video"));
    setAccessibleName(text());
    setToolTip(QStringLiteral("Play the music from the video's start to its end"));
    setFixedHeight(26);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    m_press.follow(this);
}

QSize StudioWholeVideoButton::sizeHint() const {
    return {static_cast<int>(std::ceil(QFontMetricsF(wholeVideoFont()).horizontalAdvance(text()))) + 20, 26};
}

void StudioWholeVideoButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_press.applyTo(p, QRectF(rect()).center());
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(capsule, ui::alpha(primary, 0.09));
    p.setFont(wholeVideoFont());
    p.setPen(primary);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// --- Page

StudioMusicPage::StudioMusicPage(RecordingStudioModel& model, FileChooser chooseAudio,
                                 const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_model(model), m_chooseAudio(std::move(chooseAudio)), m_context(context) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_group = new ui::InspectorGroup("Music", context, nullptr, this);
    column->addWidget(m_group);
    auto* holder = new QWidget(m_group);
    m_holder = new QVBoxLayout(holder);
    m_holder->setContentsMargins(0, 0, 0, 0);
    m_group->addWidget(holder);
    m_error = makeImportErrorLine(m_group);
    m_group->addWidget(m_error);

    connect(&m_model, &RecordingStudioModel::propertyChanged, this, [this](StudioProperty property) {
        switch (property) {
            case StudioProperty::music:
            case StudioProperty::musicError:
            case StudioProperty::hasRecordedVoice:
            case StudioProperty::duration:
                if (shape() != m_shape) rebuild();
                refresh();
                break;
            default:
                break;
        }
    });
    rebuild();
    refresh();
}

StudioMusicPage::Shape StudioMusicPage::shape() const {
    Shape shape;
    shape.hasMusic = m_model.music().has_value();
    if (shape.hasMusic && showsSongStart(m_model.music()->duration, m_model.duration()))
        shape.songStartLimit = songStartLimit(m_model.music()->duration, m_model.duration());
    shape.hasVoice = m_model.hasRecordedVoice();
    return shape;
}

void StudioMusicPage::rebuild() {
    m_shape = shape();
    if (m_body) {
        // The old controls may hold the click that removed the music: they go once it is over.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_add = nullptr;
    m_row = nullptr;
    m_card = nullptr;
    m_sliders.clear();
    m_switches.clear();
    m_partRow = nullptr;
    m_wholeVideo = nullptr;
    m_note = nullptr;

    m_body = new QWidget;
    auto* stack = new QVBoxLayout(m_body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    m_holder->addWidget(m_body);
    if (!m_shape.hasMusic) {
        m_add = new ui::EditorSoftButton("Add Music", "music.note", ui::EditorSoftButton::Role::normal, false, m_body);
        m_add->setToolTip(QStringLiteral("Play a song under your recording"));
        connect(m_add, &QAbstractButton::clicked, this, [this] { chooseMusic(); });
        stack->addWidget(m_add);
        return;
    }

    m_row = new StudioMusicRow(m_body);
    connect(m_row->clearButton(), &QAbstractButton::clicked, this, [this] { m_model.removeMusic(); });
    stack->addWidget(m_row);

    m_card = new ui::InspectorCard(m_group->childContext(), m_body);
    const auto addSlider = [&](const StudioMusicSlider& spec, double hi, ui::SliderFormatter text) {
        auto* slider = new ui::RichSlider({spec.title, {0, hi}, spec.defaultValue, std::move(text), std::nullopt},
                                          musicValue(m_model, spec.field), m_card->childContext());
        slider->setToolTip(QString::fromStdString(spec.tooltip));
        slider->setValueBinding = [this, field = spec.field](double value) { m_model.setMusicSetting(field, value); };
        m_card->addRow(slider);
        m_sliders.emplace_back(&spec, slider);
    };
    const auto& sliders = musicSliders();
    addSlider(sliders[0], 1, ui::percentText);

    m_partRow = new QWidget;
    auto* part = new QHBoxLayout(m_partRow);
    part->setContentsMargins(0, 0, 0, 0);
    part->setSpacing(8);
    auto* partText = new ui::TokenLabel(QStringLiteral("Plays under part of the video"), ui::tokens::textPrimary,
                                        m_partRow);
    partText->setFont(ui::interfaceFont(13, QFont::Normal));
    part->addWidget(partText);
    part->addStretch(1);
    part->addSpacing(6);
    m_wholeVideo = new StudioWholeVideoButton(m_partRow);
    connect(m_wholeVideo, &QAbstractButton::clicked, this, [this] { m_model.playMusicOverWholeVideo(); });
    part->addWidget(m_wholeVideo, 0, Qt::AlignVCenter);
    m_card->addRow(m_partRow);

    if (m_shape.songStartLimit > 0) addSlider(sliders[1], m_shape.songStartLimit, minutesSecondsText);

    for (const StudioMusicSwitch& spec : musicSwitches()) {
        if (!showsMusicSwitch(m_model, spec.field)) continue;
        auto* row = new ui::InspectorSwitch(spec.title, musicFlag(m_model, spec.field));
        row->setToolTip(QString::fromStdString(spec.tooltip));
        row->control()->onChange = [this, field = spec.field](bool on) { m_model.setMusicSetting(field, on); };
        m_card->addRow(row);
        m_switches.emplace_back(&spec, row);
    }
    stack->addWidget(m_card);
    m_note = ui::makeInspectorNote(kMusicNote, m_body);
    stack->addWidget(m_note);
}

void StudioMusicPage::refresh() {
    showImportError(m_error, m_model.musicError());
    const auto& music = m_model.music();
    if (!music || !m_row) return;
    m_row->setSong(music->settings.displayName, musicSubtitle(*music, m_model.duration()));
    for (const auto& [spec, slider] : m_sliders) slider->setValue(musicValue(m_model, spec->field));
    for (const auto& [spec, row] : m_switches) row->control()->setOn(musicFlag(m_model, spec->field));
    m_partRow->parentWidget()->setVisible(playsUnderPartOfVideo(music->settings));
}

ui::RichSlider* StudioMusicPage::slider(const std::string& title) const {
    for (const auto& [spec, slider] : m_sliders)
        if (spec->title == title) return slider;
    return nullptr;
}

ui::InspectorSwitch* StudioMusicPage::musicSwitch(const std::string& title) const {
    for (const auto& [spec, row] : m_switches)
        if (spec->title == title) return row;
    return nullptr;
}

void StudioMusicPage::chooseMusic() {
    QPointer<RecordingStudioModel> model(&m_model);
    chooseAudioFile(m_chooseAudio, window(), "Choose Music", [model](std::optional<std::filesystem::path> file) {
        if (model && file) model->importMusic(*file);
    });
}

}  // namespace studio
