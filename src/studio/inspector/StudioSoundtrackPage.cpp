#include "studio/inspector/StudioSoundtrackPage.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>
#include <QVBoxLayout>

#include "studio/inspector/StudioInspectorTexts.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorCircleButton.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RollingText.h"

namespace studio {

namespace {

constexpr double kSymbolSize = 12;
constexpr double kPillSpacing = 6;
const std::vector<RecordingAudioFormat> kFormats{RecordingAudioFormat::m4a, RecordingAudioFormat::wav};

int formatIndex(RecordingAudioFormat format) { return format == RecordingAudioFormat::wav ? 1 : 0; }

// A faint rounded fill of the primary colour, optionally with a hairline inside its edge.
void paintSoftPlate(QPainter& p, const QRectF& rect, double radius, double fill, double hairline,
                    const QColor& primary) {
    QPainterPath plate;
    plate.addRoundedRect(rect, radius, radius);
    p.fillPath(plate, ui::alpha(primary, fill));
    if (hairline > 0) {
        p.setPen(QPen(ui::alpha(primary, hairline), 0.5));
        p.drawRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
    }
}

}  // namespace

// --- Export pill

StudioSoundExportPill::StudioSoundExportPill(QWidget* parent) : QAbstractButton(parent) {
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    m_ring = new ui::EditorProgressRing(12, 2, this);
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ring->hide();
    m_percent = new ui::RollingText(ui::editorReduceMotion() ? nullptr : &ui::motionClock(), ui::snappySpring,
                                    ui::RollingText::Direction::countsUp, this);
    m_percent->setFont(ui::numberFont(12, QFont::Medium));
    m_percent->hide();
}

void StudioSoundExportPill::setLook(const StudioSaveSoundLook& look, double progress) {
    m_look = look;
    setText(QString::fromStdString(look.title));
    setAccessibleName(text());
    setToolTip(QString::fromStdString(look.help));
    m_ring->setVisible(look.showsRing);
    m_percent->setVisible(look.showsRing);
    if (look.showsRing) {
        m_ring->setProgress(progress);
        m_percent->setText(text());
    } else {
        m_percent->jumpTo(QString());
    }
    placeRing();
    update();
}

QFont StudioSoundExportPill::titleFont() const {
    return m_look.showsRing ? ui::numberFont(12, QFont::Medium) : ui::interfaceFont(12.5, QFont::Medium);
}

double StudioSoundExportPill::contentWidth() const {
    return kSymbolSize + kPillSpacing + ui::InterfaceTextMetrics(titleFont()).horizontalAdvance(text());
}

void StudioSoundExportPill::placeRing() {
    const double x = (width() - contentWidth()) / 2;
    m_ring->setGeometry(QRectF(x, (height() - kSymbolSize) / 2, kSymbolSize, kSymbolSize).toAlignedRect());
    m_percent->move(int(std::round(x + kSymbolSize + kPillSpacing)), (height() - m_percent->height()) / 2);
}

void StudioSoundExportPill::resizeEvent(QResizeEvent*) { placeRing(); }

void StudioSoundExportPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    paintSoftPlate(p, QRectF(rect()), 9, isDown() ? 0.08 : 0.045, 0.1, primary);
    const double x = (width() - contentWidth()) / 2;
    if (!m_look.showsRing) {
        const QColor tint = m_look.action == StudioSaveSoundLook::Action::reveal ? ui::tokens::accent.resolve(this)
                                                                                 : ui::tokens::warning.resolve(this);
        ui::paintSymbol(p, m_look.symbol, QRectF(x, (height() - kSymbolSize) / 2, kSymbolSize, kSymbolSize), tint,
                        ui::kSymbolSemibold);
    }
    m_percent->setColor(primary);
    if (m_look.showsRing) return;  // the rolling percentage draws itself
    p.setPen(primary);
    ui::drawInterfaceText(p, QRectF(x + kSymbolSize + kPillSpacing, 0, width(), height()),
                          Qt::AlignVCenter | Qt::AlignLeft, text(), titleFont());
}

// --- Save Sound

StudioSaveSoundControl::StudioSaveSoundControl(RecordingStudioModel& model,
                                               std::function<void(const std::filesystem::path&)> reveal,
                                               QWidget* parent)
    : QWidget(parent), m_model(model), m_reveal(std::move(reveal)) {
    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    const StudioSaveSoundLook idle = saveSoundLook(RecordingStudioExportState::idle());
    m_button = new ui::EditorSoftButton(idle.title, idle.symbol, ui::EditorSoftButton::Role::normal, false, this);
    m_button->setToolTip(QString::fromStdString(idle.help));
    m_pill = new StudioSoundExportPill(this);
    stack->addWidget(m_button);
    stack->addWidget(m_pill);
    connect(m_button, &QAbstractButton::clicked, this, [this] { activate(); });
    connect(m_pill, &QAbstractButton::clicked, this, [this] { activate(); });
    connect(&m_model, &RecordingStudioModel::propertyChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::audioExportState) refresh();
    });
    refresh();
}

void StudioSaveSoundControl::refresh() {
    const RecordingStudioExportState& state = m_model.audioExportState();
    m_look = saveSoundLook(state);
    m_button->setVisible(!m_look.isPill);
    m_pill->setVisible(m_look.isPill);
    if (m_look.isPill) m_pill->setLook(m_look, state.progress);
}

void StudioSaveSoundControl::activate() {
    switch (m_look.action) {
        case StudioSaveSoundLook::Action::start:
            m_model.exportAudio();
            break;
        case StudioSaveSoundLook::Action::cancel:
            m_model.cancelAudioExport();
            break;
        case StudioSaveSoundLook::Action::reveal:
            revealFile(m_reveal, m_model.audioExportState().url);
            break;
    }
}

// --- Soundtrack row

StudioSoundtrackRow::StudioSoundtrackRow(QWidget* parent) : QWidget(parent) {
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StudioSoundtrackRow::setSoundtrack(std::string name, double duration, std::optional<double> mismatch) {
    m_name = std::move(name);
    m_duration = duration;
    m_mismatch = mismatch;
    setToolTip(QString::fromStdString(m_name));
    setAccessibleName(toolTip());
    update();
}

std::optional<std::string> StudioSoundtrackRow::warningHelp() const {
    if (!m_mismatch) return std::nullopt;
    return soundtrackMismatchHelp(*m_mismatch);
}

bool StudioSoundtrackRow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto warning = warningHelp();
        const bool overWarning = warning && m_warningRect.adjusted(-3, -6, 3, 6).contains(help->pos());
        QToolTip::showText(help->globalPos(), QString::fromStdString(overWarning ? *warning : m_name), this);
        return true;
    }
    return QWidget::event(event);
}

void StudioSoundtrackRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    paintSoftPlate(p, QRectF(rect()), 9, 0.045, 0, primary);

    const QFont lengthFont = ui::numberFont(11.5, QFont::Normal);
    const QString length = QString::fromStdString(minutesSecondsText(m_duration));
    const double lengthWidth = QFontMetricsF(lengthFont).horizontalAdvance(length);
    double trailing = width() - 10 - lengthWidth;
    p.setFont(lengthFont);
    p.setPen(ui::tokens::textSecondary.resolve(this));
    p.drawText(QRectF(trailing, 0, lengthWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, length);
    m_warningRect = {};
    if (m_mismatch) {
        trailing -= 7 + 10;
        m_warningRect = QRectF(trailing, (height() - 10) / 2.0, 10, 10);
        ui::paintSymbol(p, "exclamationmark.triangle.fill", m_warningRect, ui::tokens::warning.resolve(this));
    }

    ui::paintSymbol(p, "waveform", QRectF(10, (height() - 11) / 2.0, 11, 11), ui::tokens::accent.resolve(this),
                    ui::kSymbolSemibold);
    const double nameX = 10 + 11 + 7;
    const QFont nameFont = ui::interfaceFont(12, QFont::Medium);
    const double room = std::max(0.0, trailing - 4 - nameX);
    p.setFont(nameFont);
    p.setPen(primary);
    p.drawText(QRectF(nameX, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(nameFont).elidedText(QString::fromStdString(m_name), Qt::ElideMiddle, room));
}

// --- Page

StudioSoundtrackPage::StudioSoundtrackPage(RecordingStudioModel& model, Services services,
                                           const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_model(model), m_services(std::move(services)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_group = new ui::InspectorGroup("Soundtrack", context, nullptr, this);
    m_group->setToolTip(QString::fromUtf8(kSoundtrackHelp));
    column->addWidget(m_group);

    m_formatCard = new ui::InspectorCard(m_group->childContext(), m_group);
    m_format = new ui::InspectorMenuRow("Save as", {"M4A", "WAV"}, formatIndex(m_model.audioExportFormat()));
    m_format->chips()->onSelect = [this](int index) {
        m_model.setAudioExportFormat(kFormats[static_cast<std::size_t>(index)]);
    };
    m_formatCard->addRow(m_format);
    m_group->addWidget(m_formatCard);

    auto* buttons = new QWidget(m_group);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    m_save = new StudioSaveSoundControl(m_model, m_services.revealFile, buttons);
    m_choose = new ui::EditorSoftButton("Replace", "waveform.badge.plus", ui::EditorSoftButton::Role::normal, false,
                                        buttons);
    connect(m_choose, &QAbstractButton::clicked, this, [this] { chooseSoundtrack(); });
    buttonRow->addWidget(m_save, 1);
    buttonRow->addWidget(m_choose, 1);
    m_group->addWidget(buttons);

    m_soundtrackLine = new QWidget(m_group);
    auto* line = new QHBoxLayout(m_soundtrackLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    m_soundtrackRow = new StudioSoundtrackRow(m_soundtrackLine);
    m_clear = ui::makeInspectorClearButton("", m_soundtrackLine);
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_model.removeReplacementAudio(); });
    line->addWidget(m_soundtrackRow, 1);
    line->addWidget(m_clear, 0, Qt::AlignVCenter);
    m_group->addWidget(m_soundtrackLine);

    m_error = makeImportErrorLine(m_group);
    m_group->addWidget(m_error);

    connect(&m_model, &RecordingStudioModel::propertyChanged, this, [this](StudioProperty property) {
        switch (property) {
            case StudioProperty::hasRecordedAudio:
            case StudioProperty::replacementAudio:
            case StudioProperty::replacementAudioError:
            case StudioProperty::audioExportFormat:
            case StudioProperty::duration:
                refresh();
                break;
            default:
                break;
        }
    });
    refresh();
}

void StudioSoundtrackPage::refresh() {
    const bool canSave = canSaveSound(m_model);
    m_formatCard->setVisible(canSave);
    m_format->chips()->setSelected(formatIndex(m_model.audioExportFormat()));
    m_save->setVisible(canSave);

    const StudioSoundtrackTexts texts = soundtrackTexts(m_model.hasRecordedAudio());
    m_choose->setText(QString::fromStdString(texts.chooseTitle));
    m_choose->setAccessibleName(m_choose->text());
    m_choose->setToolTip(QString::fromStdString(texts.chooseHelp));
    m_clear->setToolTip(QString::fromStdString(texts.clearHelp));
    m_clear->setAccessibleName(m_clear->toolTip());

    const auto& soundtrack = m_model.replacementAudio();
    m_soundtrackLine->setVisible(soundtrack.has_value());
    if (soundtrack) m_soundtrackRow->setSoundtrack(soundtrack->displayName, soundtrack->duration, m_model.soundtrackLengthMismatch());

    showImportError(m_error, m_model.replacementAudioError());
}

void StudioSoundtrackPage::chooseSoundtrack() {
    QPointer<RecordingStudioModel> model(&m_model);
    chooseAudioFile(m_services.chooseAudio, window(), "Choose a Soundtrack",
                    [model](std::optional<std::filesystem::path> file) {
                        if (model && file) model->importReplacementAudio(*file);
                    });
}

}  // namespace studio
