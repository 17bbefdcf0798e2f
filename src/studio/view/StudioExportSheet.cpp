#include "studio/view/StudioExportSheet.h"

#include <QActionGroup>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "studio/export/ExportSpeed.h"
#include "ui/DesignTokens.h"
#include "ui/MonospacedDigits.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RollingText.h"

namespace studio {

namespace {

using namespace StudioExportSheetRules;

// The sheet's changes move on one spring: captions fading in, the estimate's digits rolling.
constexpr ui::SpringCurve kSheetSpring{0.2, 0.85, 0};

// A caption whose text changed fades in on the sheet's spring; under reduce motion it is
// there at once.
void fadeIn(QLabel& caption) {
    if (ui::editorReduceMotion()) return;
    auto* effect = new QGraphicsOpacityEffect(&caption);
    effect->setOpacity(0);
    caption.setGraphicsEffect(effect);
    auto* fade = new ui::MotionAnimation([effect](double value) { effect->setOpacity(std::clamp(value, 0.0, 1.0)); },
                                         0, &caption);
    QObject::connect(fade, &ui::MotionAnimation::finished, &caption, [&caption, fade] {
        caption.setGraphicsEffect(nullptr);
        fade->deleteLater();
    });
    fade->animateTo(1, kSheetSpring);
}

QLabel* text(const std::string& value, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(value), parent);
    label->setFont(ui::interfaceFont(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget* heading(const std::string& title, const std::string& symbol, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(row);
    icon->setPixmap(ui::symbolPixmap(symbol, QSize(14, 14), ui::tokens::textPrimary.resolve(parent),
                                     parent->devicePixelRatioF()));
    layout->addWidget(icon);
    layout->addWidget(text(title, 12.5, QFont::DemiBold, ui::tokens::textPrimary.resolve(parent), row));
    layout->addStretch(1);
    return row;
}

ui::LookChips* chips(std::vector<std::string> titles, int selected, std::function<void(int)> onSelect,
                     QWidget* parent) {
    auto* row = new ui::LookChips(std::move(titles), selected, false, parent);
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->onSelect = std::move(onSelect);
    return row;
}

std::string resolutionTitle(VideoCompressionResolution resolution) {
    switch (resolution) {
    case VideoCompressionResolution::original: return "Original";
    case VideoCompressionResolution::p1440: return "1440p";
    case VideoCompressionResolution::p1080: return "1080p";
    case VideoCompressionResolution::p720: return "720p";
    case VideoCompressionResolution::p480: return "480p";
    }
    return "Original";
}

}  // namespace

StudioExportSheet::StudioExportSheet(Inputs inputs, platform::Defaults& defaults, OnExport onExport, QWidget* parent)
    : QDialog(parent),
      m_inputs(std::move(inputs)),
      m_defaults(defaults),
      m_onExport(std::move(onExport)),
      m_settings(m_inputs.settings),
      m_gifOptions(m_inputs.gifOptions),
      m_format(m_inputs.format),
      m_usesPart(m_inputs.part.has_value()),
      m_copiesToClipboard(m_inputs.copiesToClipboard) {
    setObjectName("studioExportSheet");
    setWindowTitle("Export");
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(648);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ui::tokens::cardBackground.resolve(parent ? parent : this));
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_formatFade = new ui::ChangeFade(this);
    m_formatFade->setObjectName("formatFade");
    rebuild();
}

double StudioExportSheet::exportLength() const {
    if (m_usesPart && m_inputs.part) return m_inputs.part->upper - m_inputs.part->lower;
    return m_inputs.duration;
}

std::optional<StudioExportEstimate> StudioExportSheet::estimate() const {
    const auto secondsPerWork = ExportSpeed::secondsPerWork(m_defaults);
    if (m_format == StudioExportFormat::gif) {
        return StudioExportEstimate::gif(effectiveGifOptions(m_gifOptions, m_inputs.canvasSize), m_inputs.canvasSize,
                                         exportLength(), secondsPerWork);
    }
    VideoCompressionSettings effective = m_settings;
    effective.resolution = effectiveResolution(m_settings.resolution, m_inputs.canvasSize);
    return StudioExportEstimate::video(effective, m_inputs.canvasSize, exportLength(), secondsPerWork);
}

std::string StudioExportSheet::estimateLabelText() const {
    const auto value = estimate();
    return value ? estimateText(m_format == StudioExportFormat::gif, *value) : std::string();
}

void StudioExportSheet::setFormat(StudioExportFormat format) {
    // Another format changes the rows: the sheet as it was fades out over the new one.
    if (format != m_format) m_formatFade->begin(kSheetSpring, ui::editorReduceMotion());
    m_format = format;
    if (format == StudioExportFormat::mov) m_settings.container = VideoExportContainer::mov;
    if (format == StudioExportFormat::mp4) m_settings.container = VideoExportContainer::mp4;
    rebuild();
}

void StudioExportSheet::setUsesPart(bool usesPart) {
    m_usesPart = usesPart && m_inputs.part;
    rebuild();
}

void StudioExportSheet::setCopiesToClipboard(bool copies) {
    m_copiesToClipboard = copies;
    rebuild();
}

void StudioExportSheet::chooseVideoResolution(VideoCompressionResolution resolution) {
    m_settings.resolution = resolution;
    rebuild();
}

void StudioExportSheet::chooseGifKind(GIFExportOptions::Kind kind) {
    m_gifOptions.kind = kind;
    rebuild();
}

void StudioExportSheet::exportNow() {
    if (!m_onExport) return;
    StudioExportChoice choice;
    choice.kind = m_format == StudioExportFormat::gif ? StudioExportChoice::Kind::gif : StudioExportChoice::Kind::video;
    choice.settings = m_settings;
    choice.gifOptions = m_gifOptions;
    remember(m_defaults, choice, m_copiesToClipboard);
    // The size chosen is kept for a larger recording; this one gets the size the sheet shows.
    choice.gifOptions = effectiveGifOptions(m_gifOptions, m_inputs.canvasSize);
    const auto part = m_usesPart ? m_inputs.part : std::nullopt;
    const bool copies = m_copiesToClipboard;
    auto onExport = m_onExport;
    accept();
    onExport(choice, part, copies);
}

void StudioExportSheet::rebuild() {
    // The old rows go later: a chip of theirs may be the one calling.
    if (m_body) {
        layout()->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    const QColor secondary = ui::tokens::textSecondary.resolve(this);
    const bool isGif = m_format == StudioExportFormat::gif;

    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(22);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(text(isGif ? "Export GIF" : "Export Video", 17, QFont::DemiBold, primary, m_body));
    const double length = exportLength();
    auto* lengthLabel = text(length > 0 ? lengthText(length) : "", 13, QFont::Normal, secondary, m_body);
    lengthLabel->setFont(ui::monospacedDigits(lengthLabel->font()));
    header->addWidget(lengthLabel);
    header->addStretch(1);
    if (m_inputs.part) {
        auto* part = chips({"Whole Video", "Marked Part"}, m_usesPart ? 1 : 0,
                           [this](int index) { setUsesPart(index == 1); }, m_body);
        part->setFixedWidth(220);
        part->setStretches(true);
        part->setToolTip(QString::fromStdString("The part marked on the timeline: " + partBoundText(m_inputs.part->lower) +
                                                " \u2013 " + partBoundText(m_inputs.part->upper)));
        header->addWidget(part);
    }
    column->addLayout(header);

    // The four cells.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(40);
    grid->setVerticalSpacing(22);
    auto cell = [&](int row, int col, const std::string& title, const std::string& symbol, QWidget* picker,
                    const std::string& caption, QWidget* extra = nullptr) {
        auto* box = new QVBoxLayout;
        box->setSpacing(8);
        box->addWidget(heading(title, symbol, m_body));
        box->addWidget(picker, 0, Qt::AlignLeft);
        auto* captionLabel = text(caption, 10.5, QFont::Normal, secondary, m_body);
        captionLabel->setFont(ui::monospacedDigits(captionLabel->font()));
        captionLabel->setWordWrap(true);
        // Room for two lines, so a caption that wraps never squeezes the chips above it.
        captionLabel->setMinimumHeight(2 * captionLabel->fontMetrics().lineSpacing() + 2);
        captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        captionLabel->setObjectName(QString("caption%1%2").arg(row).arg(col));
        const int key = row * 2 + col;
        if (const auto shown = m_shownCaptions.find(key); shown != m_shownCaptions.end() && shown->second != caption)
            fadeIn(*captionLabel);
        m_shownCaptions[key] = caption;
        box->addWidget(captionLabel);
        if (extra) box->addWidget(extra);
        box->addStretch(1);
        grid->addLayout(box, row, col, Qt::AlignTop | Qt::AlignLeft);
    };
    cell(0, 0, "Format", "film",
         chips({"MOV", "MP4", "GIF"}, static_cast<int>(m_format),
               [this](int index) { setFormat(static_cast<StudioExportFormat>(index)); }, m_body),
         formatCaption(m_format));
    if (isGif) {
        const int rate = m_gifOptions.frameRate == GIFExportOptions::FrameRate::fps10   ? 0
                         : m_gifOptions.frameRate == GIFExportOptions::FrameRate::fps15 ? 1
                                                                                        : 2;
        cell(0, 1, "Frame Rate", "speedometer", chips({"10 fps", "15 fps", "24 fps"}, rate, [this](int index) {
                 using F = GIFExportOptions::FrameRate;
                 m_gifOptions.frameRate = index == 0 ? F::fps10 : index == 1 ? F::fps15 : F::fps24;
                 rebuild();
             }, m_body),
             "Smoother is bigger.");
    } else {
        const int rate = m_settings.effectiveFrameRate() == VideoExportFrameRate::fps30 ? 0 : 1;
        cell(0, 1, "Frame Rate", "speedometer", chips({"30 fps", "60 fps"}, rate, [this](int index) {
                 m_settings.frameRate = index == 0 ? VideoExportFrameRate::fps30 : VideoExportFrameRate::fps60;
                 rebuild();
             }, m_body),
             frameRateCaption(m_settings));
    }
    const auto pixels = outputPixelSize(m_format, m_settings, m_gifOptions, m_inputs.canvasSize);
    const std::string sizeCaption = pixels ? sizeText(*pixels) : " ";
    if (isGif) {
        const auto sizes = offeredGifResolutions(m_inputs.canvasSize);
        std::vector<std::string> titles;
        for (auto resolution : sizes) titles.push_back(resolutionTitle(resolution));
        const auto effective = effectiveGifOptions(m_gifOptions, m_inputs.canvasSize).resolution;
        const int selected = int(std::find(sizes.begin(), sizes.end(), effective) - sizes.begin());
        cell(1, 0, "Size", "aspectratio", chips(titles, selected, [this, sizes](int index) {
                 m_gifOptions.resolution = sizes[index];
                 rebuild();
             }, m_body),
             sizeCaption);
        QWidget* warning = nullptr;
        if (const auto text = gifLengthWarning(length)) {
            const QColor orange = ui::tokens::warning.resolve(this);
            warning = new QWidget(m_body);
            auto* row = new QHBoxLayout(warning);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            auto* symbol = new QLabel(warning);
            symbol->setObjectName("gifLengthWarningSymbol");
            symbol->setPixmap(ui::symbolPixmap("exclamationmark.triangle", QSize(11, 11), orange, devicePixelRatioF()));
            row->addWidget(symbol, 0, Qt::AlignTop);
            auto* label = studio::text(*text, 11, QFont::Normal, orange, warning);
            label->setWordWrap(true);
            label->setObjectName("gifLengthWarning");
            row->addWidget(label, 1);
        }
        cell(1, 1, "Quality", "sparkles",
             chips({"GIF", "APNG"}, m_gifOptions.kind == GIFExportOptions::Kind::gif ? 0 : 1, [this](int index) {
                 chooseGifKind(index == 0 ? GIFExportOptions::Kind::gif : GIFExportOptions::Kind::apng);
             }, m_body),
             gifKindCaption(m_gifOptions.kind), warning);
    } else {
        const auto offered = offeredResolutions(m_inputs.canvasSize);
        std::vector<std::string> titles;
        for (auto resolution : offered) titles.push_back(resolutionTitle(resolution));
        const auto effective = effectiveResolution(m_settings.resolution, m_inputs.canvasSize);
        const int selected = int(std::find(offered.begin(), offered.end(), effective) - offered.begin());
        cell(1, 0, "Size", "aspectratio",
             chips(titles, selected, [this, offered](int index) { chooseVideoResolution(offered[index]); }, m_body),
             sizeCaption);
        using Q = VideoCompressionQuality;
        const std::vector<Q> qualities{Q::low, Q::medium, Q::high};
        const int quality = int(std::find(qualities.begin(), qualities.end(), m_settings.quality) - qualities.begin());
        cell(1, 1, "Quality", "sparkles", chips({"Small", "Balanced", "Best"}, quality, [this, qualities](int index) {
                 m_settings.quality = qualities[index];
                 rebuild();
             }, m_body),
             qualityCaption(m_settings.quality));
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    // Options.
    auto* options = new QHBoxLayout;
    options->setSpacing(18);
    auto* then = new QVBoxLayout;
    then->setSpacing(8);
    then->addWidget(heading("Then", "square.and.arrow.down", m_body));
    auto* thenChips = chips({"Save", "Save & Copy"}, m_copiesToClipboard ? 1 : 0,
                            [this](int index) { setCopiesToClipboard(index == 1); }, m_body);
    thenChips->setMaximumWidth(280);
    then->addWidget(thenChips, 0, Qt::AlignLeft);
    options->addLayout(then);
    options->addStretch(1);
    if (!isGif) {
        // The switch slides in place; only the estimate, which counts the sound, follows it.
        auto* sound = new QWidget(m_body);
        auto* soundRow = new QHBoxLayout(sound);
        soundRow->setContentsMargins(0, 18, 0, 0);
        soundRow->setSpacing(8);
        soundRow->addWidget(text("Include sound", 12, QFont::Normal, primary, sound));
        auto* control = new ui::EditorSwitch("Include sound", sound);
        control->setObjectName("includeSound");
        control->setOn(!m_settings.removeAudio);
        control->onChange = [this](bool on) {
            m_settings.removeAudio = !on;
            const auto value = estimateLabelText();
            if (m_estimate && !value.empty()) {
                m_shownEstimate = QString::fromStdString(value);
                m_estimate->setText(m_shownEstimate);
            } else {
                rebuild();
            }
        };
        soundRow->addWidget(control);
        options->addWidget(sound, 0, Qt::AlignVCenter);
    }
    column->addLayout(options);

    auto* line = new QFrame(m_body);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QString("color: %1").arg(ui::tokens::divider.resolve(this).name(QColor::HexArgb)));
    column->addWidget(line);

    // Footer.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    if (!isGif) {
        auto* advanced = new QToolButton(m_body);
        advanced->setObjectName("advancedMenu");
        advanced->setText("Advanced");
        advanced->setIcon(QIcon(ui::symbolPixmap("slider.horizontal.3", QSize(14, 14), primary, devicePixelRatioF())));
        advanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        advanced->setAutoRaise(true);
        advanced->setPopupMode(QToolButton::InstantPopup);
        advanced->setFont(ui::interfaceFont(12, QFont::Normal));
        auto* menu = new QMenu(advanced);
        auto* codecs = menu->addMenu("Codec");
        codecs->setObjectName("codecPicker");
        auto* choices = new QActionGroup(codecs);
        for (const auto& [codec, title] : {std::pair{VideoCompressionCodec::h264, "H.264 - plays on everything"},
                                           std::pair{VideoCompressionCodec::hevc, "HEVC - smaller, newer devices"}}) {
            auto* action = codecs->addAction(title);
            action->setCheckable(true);
            action->setChecked(m_settings.codec == codec);
            choices->addAction(action);
            connect(action, &QAction::triggered, this, [this, codec] {
                m_settings.codec = codec;
                rebuild();
            });
        }
        menu->addSeparator();
        auto* blur = menu->addAction("Motion Blur on Zooms");
        blur->setCheckable(true);
        blur->setChecked(m_settings.effectiveMotionBlurEnabled());
        connect(blur, &QAction::toggled, this, [this](bool on) { m_settings.motionBlurEnabled = on; rebuild(); });
        advanced->setMenu(menu);
        footer->addWidget(advanced);
    }
    footer->addStretch(1);
    m_estimate = nullptr;
    if (const auto value = estimateLabelText(); !value.empty()) {
        // A new figure rolls in from the one the last build showed, digits counting up.
        m_estimate = new ui::RollingText(ui::editorReduceMotion() ? nullptr : &ui::motionClock(), kSheetSpring,
                                         ui::RollingText::Direction::countsUp, m_body);
        m_estimate->setKeepsCommonStart(true);
        m_estimate->setFont(ui::monospacedDigits(ui::interfaceFont(11.5, QFont::Normal)));
        m_estimate->setColor(secondary);
        m_estimate->setObjectName("estimate");
        if (!m_shownEstimate.isEmpty()) m_estimate->setText(m_shownEstimate);
        m_shownEstimate = QString::fromStdString(value);
        m_estimate->setText(m_shownEstimate);
        footer->addWidget(m_estimate);
    } else {
        m_shownEstimate.clear();
    }
    auto* cancel = new QPushButton("Cancel", m_body);
    cancel->setObjectName("cancel");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    m_export = new QPushButton(m_copiesToClipboard ? "Export & Copy" : "Export", m_body);
    m_export->setObjectName("export");
    m_export->setIcon(QIcon(ui::symbolPixmap("square.and.arrow.up", QSize(14, 14), Qt::white, devicePixelRatioF())));
    m_export->setDefault(true);
    m_export->setEnabled(bool(m_onExport));
    if (!m_onExport) m_export->setToolTip("Exporting from the Studio isn't available in this version.");
    const QColor accent = ui::tokens::accent.resolve(this);
    // 12 across: the label's own 6 points inside the 6 a large button's bezel gives it, which a
    // styled button draws no more.
    m_export->setStyleSheet(QString("QPushButton { background: %1; color: white; border-radius: 6px; padding: 6px 12px; }"
                                    "QPushButton:disabled { background: %2; }")
                                .arg(accent.name(), ui::alpha(accent, 0.45).name(QColor::HexArgb)));
    connect(m_export, &QPushButton::clicked, this, &StudioExportSheet::exportNow);
    footer->addWidget(m_export);
    column->addLayout(footer);
    // Once on screen the sheet keeps its place and size, growing only when the new rows need
    // more room: every new size given to a framed window may have the window manager move it.
    if (!isVisible()) {
        adjustSize();
    } else if (const int wanted = sizeHint().height(); wanted > height()) {
        resize(width(), wanted);
    }
}

}  // namespace studio
