#include "annotation/editor/view/MotionMusicPage.h"
#include "annotation/editor/view/MotionShotsPage.h"

#include <cmath>
#include <cstdio>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "annotation/editor/view/MotionShotThumbnail.h"
#include "foundation/Numbers.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/AccessibleSelection.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorKitLogic.h"
#include "ui/widgets/FileFilters.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace annotation {

namespace {

std::string minutesSeconds(double seconds) {
    const long long s = std::isfinite(seconds) && seconds > 0 ? std::llround(seconds) : 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", s / 60, s % 60);
    return buffer;
}

std::optional<motion::BundledMusic> currentTrack(const motion::ScreenshotMotionSession& session) {
    if (!session.soundtrack()) return std::nullopt;
    return motion::matchingBundledMusic(session.soundtrack()->url);
}

// The user's own track's title on one line, cut in the middle to the room the row gives it
// whenever that room changes.
class MiddleElidedTitle : public ui::TokenLabel {
public:
    using ui::TokenLabel::TokenLabel;

    void setFullText(const QString& text) {
        m_full = text;
        setToolTip(text);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        ui::TokenLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(QFontMetrics(font()).elidedText(m_full, Qt::ElideMiddle, std::max(0, width()))); }

    QString m_full;
};

// The warm rounded field behind the user's own track.
class CustomTrackRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath field;
        field.addRoundedRect(QRectF(rect()), 9, 9);
        p.fillPath(field, ui::tokens::accentSoft.resolve(this));
        const QRectF disc(10, (height() - 28) / 2.0, 28, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::tokens::accent.resolve(this));
        p.drawEllipse(disc);
        ui::paintSymbol(p, "music.note", disc.adjusted(8, 8, -8, -8), Qt::white, ui::kSymbolSemibold);
    }
};

constexpr int kWaveRoundMs = 1200;

// The speaker with its two waves, drawn in three clipped parts: the speaker itself in full ink,
// the lit wave in full ink and the other at a third (none lit: both at a third). The drawing's
// waves are arcs about its centre, the inner of radius 5 and the outer of 9 in 24 units.
void paintSpeaker(QPainter& p, const QRectF& rect, const QColor& ink, std::optional<int> lit) {
    const double unit = rect.width() / 24;
    const QPointF centre = rect.center();
    const QRectF right(centre.x() + 1 * unit, rect.top() - 2, rect.width(), rect.height() + 4);
    QPainterPath inner;
    inner.addEllipse(centre, 7 * unit, 7 * unit);
    QPainterPath rightSide;
    rightSide.addRect(right);
    const QPainterPath parts[] = {QPainterPath(), rightSide.intersected(inner), rightSide.subtracted(inner)};
    for (int part = 0; part < 3; ++part) {
        p.save();
        if (part == 0) {
            QPainterPath body;
            body.addRect(QRectF(rect.left() - 2, rect.top() - 2, right.left() - rect.left() + 2, rect.height() + 4));
            p.setClipPath(body);
        } else {
            p.setClipPath(parts[part]);
            if (lit != part - 1) p.setOpacity(p.opacity() * 0.35);
        }
        ui::paintSymbol(p, "speaker.wave.2.fill", rect, ink, ui::kSymbolBold);
        p.restore();
    }
}

}  // namespace

std::string motionMusicLengthText(double duration, double filmDuration) {
    std::string text = minutesSeconds(duration);
    if (filmDuration > duration + 0.05) text += " \u00B7 loops";
    return text;
}

double motionMusicStartRange(double duration) { return std::max(std::floor(duration - 2), 1.0); }

// --- Track row --------------------------------------------------------------------------------

MotionMusicRow::MotionMusicRow(motion::BundledMusic track, bool isSelected, bool isPlaying, QWidget* parent)
    : QAbstractButton(parent),
      m_track(track),
      m_selected(!isSelected),
      m_playing(isPlaying),
      m_hover(new ui::MotionAnimation([this](double) { update(); }, 0, this)) {
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromUtf8(motion::title(track)));
    ui::setAccessibleChoice(*this, [this] { return m_selected; }, 9);
    m_press.follow(this);
    m_wave.setStartValue(0.0);
    m_wave.setEndValue(1.0);
    m_wave.setDuration(kWaveRoundMs);
    m_wave.setLoopCount(-1);
    connect(&m_wave, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setState(isSelected, isPlaying);
}

std::optional<int> MotionMusicRow::litWave() const {
    if (!isWaving()) return std::nullopt;
    const int step = static_cast<int>(std::floor(m_wave.currentValue().toDouble() * 3));
    if (step < 0 || step > 1) return std::nullopt;  // the third step rests
    return step;
}

void MotionMusicRow::setState(bool isSelected, bool isPlaying) {
    const bool playing = isSelected && isPlaying;
    if (m_selected == isSelected && m_playing == playing) return;
    const bool selectionChanges = m_selected != isSelected;
    m_selected = isSelected;
    if (selectionChanges) ui::announceSelectedChanged(this);
    m_playing = playing;
    const QString name = QString::fromUtf8(motion::title(m_track));
    setToolTip(isSelected ? QStringLiteral("Take %1 off").arg(name) : QStringLiteral("Play the motion with %1").arg(name));
    if (playing)
        m_wave.start();
    else
        m_wave.stop();
    update();
}

void MotionMusicRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_press.applyTo(p, QPointF(width() / 2.0, height() / 2.0));
    p.setOpacity(p.opacity() * labelOpacity());
    const QColor accent = ui::tokens::accent.resolve(this);
    const QRectF disc(0, 9, 28, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(m_selected ? accent : ui::alpha(accent, 0.12));
    p.drawEllipse(disc);
    ui::paintSymbol(p, motion::symbolName(m_track), disc.adjusted(8, 8, -8, -8), m_selected ? QColor(Qt::white) : accent,
                    ui::kSymbolSemibold);
    p.setFont(ui::interfaceFont(12, QFont::DemiBold));
    p.setPen(ui::tokens::textPrimary.resolve(this));
    p.drawText(QRectF(38, 7, width() - 70, 16), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(motion::title(m_track)));
    p.setFont(ui::interfaceFont(11, QFont::Normal));
    p.setPen(ui::tokens::textSecondary.resolve(this));
    p.drawText(QRectF(38, 24, width() - 70, 15), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(motion::detail(m_track)));
    const QRectF mark(width() - 4 - 14, 16, 14, 14);
    if (m_selected && !m_playing) ui::paintSymbol(p, "checkmark", mark, accent, ui::kSymbolBold);
    if (m_playing) paintSpeaker(p, mark, accent, litWave());
}

double MotionMusicRow::labelOpacity() const {
    if (m_selected) return 1;
    return 0.92 + 0.08 * std::clamp(m_hover->value(), 0.0, 1.0);
}

void MotionMusicRow::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    m_hover->animateTo(1, ui::quickEase);
    QAbstractButton::enterEvent(event);
}

void MotionMusicRow::leaveEvent(QEvent* event) {
    m_hovered = false;
    m_hover->animateTo(0, ui::quickEase);
    QAbstractButton::leaveEvent(event);
}

// --- Page -------------------------------------------------------------------------------------

MotionMusicPage::MotionMusicPage(motion::ScreenshotMotionSession& session, const ui::InspectorContext& context,
                                 FileChooser chooser, QWidget* parent)
    : QWidget(parent), m_session(session), m_context(context), m_chooser(std::move(chooser)) {
    auto* page = motionPageColumn(this, 0);
    auto* group = new ui::InspectorGroup("Music", context, nullptr, this);
    m_context = group->childContext();
    m_content = new QWidget(group);
    auto* stack = motionPageColumn(m_content, 12);

    auto* tracks = new ui::InspectorCard(m_context, m_content);
    for (const motion::BundledMusic track : motion::kAllBundledMusic) {
        auto* row = new MotionMusicRow(track, false, false);
        connect(row, &QAbstractButton::clicked, this, [this, track] { m_session.chooseBundledMusic(track); });
        tracks->addRow(row);
        m_rows.push_back(row);
    }
    stack->addWidget(tracks);

    m_customRow = new CustomTrackRow(m_content);
    m_customRow->setFixedHeight(46);
    auto* customLine = new QHBoxLayout(m_customRow);
    customLine->setContentsMargins(10 + 28 + 10, 0, 6, 0);
    customLine->setSpacing(4);
    auto* customTexts = new QVBoxLayout();
    customTexts->setSpacing(1);
    m_customTitle = new MiddleElidedTitle(QString(), ui::tokens::textPrimary, m_customRow);
    m_customTitle->setFont(ui::interfaceFont(12, QFont::DemiBold));
    m_customTitle->setMinimumWidth(10);
    m_customTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    customTexts->addWidget(m_customTitle);
    m_customLength = new ui::TokenLabel(QString(), ui::tokens::textSecondary, m_customRow);
    m_customLength->setFont(ui::numberFont(11, QFont::Normal));
    customTexts->addWidget(m_customLength);
    customLine->addLayout(customTexts, 1);
    m_remove = new MotionRowIcon("xmark", "Take the music off", m_customRow);
    connect(m_remove, &QAbstractButton::clicked, this, [this] { m_session.removeSoundtrack(); });
    customLine->addWidget(m_remove);
    stack->addWidget(m_customRow);

    m_add = new ui::EditorSoftButton("Add Your Own\u2026", "music.note.list", ui::EditorSoftButton::Role::normal, false,
                                     m_content);
    connect(m_add, &QAbstractButton::clicked, this, &MotionMusicPage::chooseFile);
    stack->addWidget(m_add);

    m_controlsHolder = new QWidget(m_content);
    motionPageColumn(m_controlsHolder, 0);
    stack->addWidget(m_controlsHolder);

    // The warning line: the triangle and the message in the system orange.
    m_warningRow = new QWidget(m_content);
    auto* warningLine = new QHBoxLayout(m_warningRow);
    warningLine->setContentsMargins(0, 0, 0, 0);
    warningLine->setSpacing(6);
    auto* triangle = new QLabel(m_warningRow);
    triangle->setPixmap(ui::symbolPixmap("exclamationmark.triangle.fill", QSize(12, 12),
                                         ui::tokens::systemOrange.resolve(this), devicePixelRatioF()));
    warningLine->addWidget(triangle, 0, Qt::AlignTop);
    m_warning = new ui::TokenLabel(QString(), ui::tokens::systemOrange, m_warningRow);
    m_warning->setWordWrap(true);
    m_warning->setFont(ui::interfaceFont(11.5, QFont::Normal));
    warningLine->addWidget(m_warning, 1);
    stack->addWidget(m_warningRow);

    group->addWidget(m_content);
    page->addWidget(group);
    page->addStretch(1);

    connect(&m_session, &motion::ScreenshotMotionSession::propertyChanged, this,
            [this](motion::MotionProperty property) {
                using motion::MotionProperty;
                switch (property) {
                case MotionProperty::soundtrack:
                case MotionProperty::soundtrackError:
                case MotionProperty::isPlaying:
                case MotionProperty::plan:
                case MotionProperty::soundtrackVolume:
                case MotionProperty::soundtrackStart:
                case MotionProperty::fadesSoundtrack:
                case MotionProperty::keepsToBeat: refresh(); break;
                default: break;
                }
            });
    refresh();
}

void MotionMusicPage::chooseFile() {
    QPointer<MotionMusicPage> self(this);
    auto answer = [self](std::optional<std::filesystem::path> file) {
        if (!self || !file) return;
        self->m_session.setSoundtrackError(std::nullopt);
        self->m_session.loadSoundtrack(*file, std::nullopt, 0.0);
    };
    if (m_chooser) {
        m_chooser(this, std::move(answer));
        return;
    }
    auto* panel = new QFileDialog(window(), QStringLiteral("Choose Music"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    panel->setNameFilter(ui::importableAudioFilter());
    panel->setWindowModality(Qt::NonModal);
    connect(panel, &QFileDialog::finished, panel, [panel, answer = std::move(answer)](int result) {
        const QStringList files = panel->selectedFiles();
        answer(result == QDialog::Accepted && !files.isEmpty()
                   ? std::optional<std::filesystem::path>(files.front().toStdString())
                   : std::nullopt);
    });
    panel->show();
}

void MotionMusicPage::rebuildControls() {
    if (m_controls) m_controls->deleteLater();
    m_controls = nullptr;
    m_volume = m_start = nullptr;
    m_fade = m_beat = nullptr;
    m_beatRow = nullptr;
    m_builtFor = m_session.soundtrack();
    m_builtWithBeat = m_session.soundtrackHasBeat();
    if (!m_builtFor) return;
    auto* card = new ui::InspectorCard(m_context, m_controlsHolder);
    m_controls = card;
    m_volume = new ui::RichSlider({"Volume", {0, 1}, 0.8, [](double v) { return ui::percentText(v); }, {}},
                                  m_session.soundtrackVolume(), card->childContext());
    m_volume->setValueBinding = [this](double v) { m_session.setSoundtrackVolume(std::round(v * 100) / 100); };
    card->addRow(m_volume);
    if (m_builtFor->duration > 3) {
        m_start = new ui::RichSlider({"Starts at", {0, motionMusicStartRange(m_builtFor->duration)}, 0,
                                      [](double v) { return minutesSeconds(v); }, {}},
                                     m_session.soundtrackStart(), card->childContext());
        m_start->setValueBinding = [this](double v) { m_session.setSoundtrackStart(std::round(v)); };
        m_start->onEnded = [this] {
            m_session.pause();
            m_session.seek(0);
            m_session.play();
        };
        card->addRow(m_start);
    }
    auto* fade = new ui::InspectorSwitch("Fade in and out", m_session.fadesSoundtrack());
    m_fade = fade->control();
    m_fade->onChange = [this](bool on) { m_session.setFadesSoundtrack(on); };
    card->addRow(fade);
    if (m_builtWithBeat) {
        auto* beat = new ui::InspectorSwitch("Move on the beat", m_session.keepsToBeat());
        m_beatRow = beat;
        m_beat = beat->control();
        m_beat->onChange = [this](bool on) { m_session.setKeepsToBeat(on); };
        card->addRow(beat);
    }
    m_controlsHolder->layout()->addWidget(card);
}

void MotionMusicPage::refresh() {
    const auto current = currentTrack(m_session);
    for (MotionMusicRow* row : m_rows) {
        const bool selected = current == row->track();
        row->setState(selected, selected && m_session.isPlaying());
    }
    const auto& soundtrack = m_session.soundtrack();
    const bool custom = soundtrack && !current;
    m_customRow->setVisible(custom);
    if (custom) {
        static_cast<MiddleElidedTitle*>(m_customTitle)->setFullText(QString::fromStdString(soundtrack->title));
        m_customLength->setText(QString::fromStdString(
            motionMusicLengthText(soundtrack->duration, m_session.plan().totalDuration())));
    }
    m_add->setText(custom ? QStringLiteral("Choose Other Music\u2026") : QStringLiteral("Add Your Own\u2026"));
    if (soundtrack != m_builtFor || m_session.soundtrackHasBeat() != m_builtWithBeat) rebuildControls();
    if (m_volume && !m_volume->isDragging()) m_volume->setValue(m_session.soundtrackVolume());
    if (m_start && !m_start->isDragging()) m_start->setValue(m_session.soundtrackStart());
    if (m_fade) m_fade->setOn(m_session.fadesSoundtrack());
    if (m_beat) m_beat->setOn(m_session.keepsToBeat());
    const auto& error = m_session.soundtrackError();
    m_warningRow->setVisible(error.has_value());
    if (error) m_warning->setText(QString::fromStdString(*error));
}

}  // namespace annotation
