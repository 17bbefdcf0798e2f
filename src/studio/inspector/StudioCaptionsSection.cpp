#include "studio/inspector/StudioCaptionsSection.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "studio/captions/CaptionBarStyle.h"
#include "studio/inspector/CaptionSamples.h"
#include "studio/inspector/StudioCaptionsEditGroup.h"
#include "studio/inspector/StudioCaptionsSidebarState.h"
#include "studio/inspector/StudioEmptyState.h"
#include "studio/inspector/StudioFilePanel.h"
#include "studio/inspector/StudioPageRow.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorKeyMonitor.h"
#include "ui/widgets/EditorSpinner.h"
#include "ui/widgets/FileFilters.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio {

namespace {

QLabel* coloredLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A titled row with a control on its trailing side ("Font", "Colour", "Word colour").
QWidget* titledRow(QLabel* title, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    title->setParent(row);
    control->setParent(row);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addSpacing(8);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

std::optional<std::filesystem::path> chooseWithDialog(QWidget* parent, const std::string& name,
                                                      RecordingCaptionFile kind) {
    const bool srt = kind == RecordingCaptionFile::srt;
    const QString filter =
        srt ? QStringLiteral("SubRip captions (*.srt)") : QStringLiteral("WebVTT captions (*.vtt)");
    const QString purpose = QStringLiteral("Save Captions File");
    const QString folder = ui::filePanelFolder(purpose, QStandardPaths::MoviesLocation);
    const QString file = QFileDialog::getSaveFileName(parent, purpose, QDir(folder).filePath(QString::fromStdString(name)), filter);
    if (file.isEmpty()) return std::nullopt;
    ui::rememberFilePanelFolder(purpose, file);
    return std::filesystem::path(file.toStdString());
}

}  // namespace

std::string captionsFileName(const std::string& title, RecordingCaptionFile kind) {
    // A title is a name, never a path: "Q1/Q2 review" proposes "Q1-Q2 review.srt" in the folder.
    std::string name = title;
    std::ranges::replace(name, '/', '-');
    std::erase(name, '\0');
    if (name.empty() || name.front() == '.') name.insert(0, "Captions");
    return name + "." + std::string(foundation::json::enumName(kind));
}

StudioCaptionsSection::StudioCaptionsSection(RecordingStudioModel& model,
                                             StudioCaptionsServices services,
                                             StudioCaptionsSidebarState& state,
                                             const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_services(std::move(services)),
      m_state(state),
      m_context(context) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_showSwitch = new ui::EditorSwitch("Show captions", this);
    m_showSwitch->setToolTip(QStringLiteral("Show captions"));
    m_showSwitch->onChange = [this](bool on) { m_model.setShowsSubtitles(on); };
    m_showSwitch->installEventFilter(this);
    // The panel header takes the switch once; every state after shows or hides it there.
    if (m_context.panel &&
        ui::headingRepeatsSection(m_context.groupsAsCards, m_context.sectionTitle, "Captions")) {
        m_context.panel->offerHeaderAccessory(m_showSwitch);
    }

    connect(
        &m_model, &RecordingStudioModel::propertyChanged, this, [this](StudioProperty property) {
            switch (property) {
                case StudioProperty::transcriptionState:
                case StudioProperty::subtitleCues: {
                    const auto state = captionsSectionState(m_model);
                    if (state != m_shown ||
                        (state == StudioCaptionsSectionState::failed &&
                         m_model.transcriptionState().message != m_shownFailure)) {
                        rebuild();
                    }
                    break;
                }
                case StudioProperty::subtitleStyle:
                case StudioProperty::showsSubtitles:
                case StudioProperty::transcriptWords:
                case StudioProperty::manifest:
                    refresh();
                    break;
                case StudioProperty::session:
                    if (m_shown == StudioCaptionsSectionState::full) loadPreviewFrame();
                    break;
                default:
                    break;
            }
        });
    connect(&m_state, &StudioCaptionsSidebarState::captionPreviewFrameChanged, this,
            &StudioCaptionsSection::refreshSamples);
    if (m_context.panel) {
        connect(m_context.panel, &ui::InspectorPanelState::openPageChanged, this,
                &StudioCaptionsSection::refresh);
    }
    rebuild();
}

bool StudioCaptionsSection::eventFilter(QObject* watched, QEvent* event) {
    // The sidebar shows its header's accessory after building the panel; the switch belongs
    // only to the full state.
    if (watched == m_showSwitch && event->type() == QEvent::Show &&
        m_shown != StudioCaptionsSectionState::full) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_shown != StudioCaptionsSectionState::full) m_showSwitch->hide();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void StudioCaptionsSection::clearControls() {
    m_presetTiles.clear();
    m_lookCards.clear();
    m_styleNote = nullptr;
    m_styleBlock = m_lookBlock = m_textCard = nullptr;
    m_saveButton = nullptr;
    m_saveError = nullptr;
    m_position = nullptr;
    m_fontMenu = nullptr;
    m_textSwatches = m_highlightSwatches = nullptr;
    m_size = nullptr;
    m_wordSwitch = nullptr;
    m_highlightRow = nullptr;
    m_highlightTitle = nullptr;
    m_pageRow = nullptr;
    m_page = nullptr;
    m_listenAgain = m_remove = nullptr;
    m_languageNote = nullptr;
    m_speechModels = nullptr;
    m_edit = nullptr;
    m_makeCaptions = m_tryAgain = nullptr;
    m_failure = nullptr;
}

void StudioCaptionsSection::rebuild() {
    if (m_content) {
        // The switch may sit in the old content's heading (outside a sidebar): keep it.
        if (m_content->isAncestorOf(m_showSwitch)) m_showSwitch->setParent(this);
        m_content->hide();
        m_content->deleteLater();
    }
    clearControls();
    m_shown = captionsSectionState(m_model);
    m_shownFailure = m_model.transcriptionState().message;
    m_content = new QWidget(this);
    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    switch (m_shown) {
        case StudioCaptionsSectionState::empty:
            buildEmpty(stack);
            break;
        case StudioCaptionsSectionState::transcribing:
            buildTranscribing(stack);
            break;
        case StudioCaptionsSectionState::failed:
            buildFailed(stack);
            break;
        case StudioCaptionsSectionState::full:
            buildFull(stack);
            break;
    }
    layout()->addWidget(m_content);
    m_content->show();
    refresh();
    if (m_shown == StudioCaptionsSectionState::full) {
        loadPreviewFrame();
    } else if (m_context.panel && m_context.panel->openPage() == std::string(languagePageID)) {
        // "Listen Again" and "Remove" sit on the Language page: the state they lead to is shown
        // on the section itself, so the page closes.
        m_context.panel->setOpenPage(std::nullopt);
    }
}

CaptionLanguagePicker* StudioCaptionsSection::makePicker(QWidget* parent) {
    return new CaptionLanguagePicker(m_services.defaults, m_services.languages, parent);
}

void StudioCaptionsSection::buildEmpty(QVBoxLayout* stack) {
    auto* group = new ui::InspectorGroup("Captions", m_context, nullptr, m_content);
    const auto& manifest = m_model.manifest();
    const CaptionsVoice voice = manifest && manifest->includesMicrophone ? CaptionsVoice::microphone
                                : manifest && manifest->includesSystemAudio ? CaptionsVoice::systemSoundOnly
                                                                            : CaptionsVoice::none;
    StudioEmptyState* empty = makeStudioCaptionsEmptyState(
        voice, [this] { m_model.startTranscription(); }, makePicker(nullptr), group);
    m_makeCaptions = empty->actionButton();
    group->addWidget(empty);
    stack->addWidget(group);
}

void StudioCaptionsSection::buildTranscribing(QVBoxLayout* stack) {
    auto* group = new ui::InspectorGroup("Captions", m_context, nullptr, m_content);
    auto* row = new QWidget(group);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new ui::EditorSpinner(12, row), 0, Qt::AlignVCenter);
    layout->addWidget(coloredLabel(QStringLiteral("Listening to your narration\u2026"),
                                   ui::interfaceFont(13, QFont::Normal),
                                   ui::tokens::textSecondary.resolve(this), row),
                      0, Qt::AlignVCenter);
    layout->addStretch(1);
    group->addWidget(row);
    stack->addWidget(group);
}

void StudioCaptionsSection::buildFailed(QVBoxLayout* stack) {
    auto* group = new ui::InspectorGroup("Captions", m_context, nullptr, m_content);
    m_failure = coloredLabel(QString::fromStdString(m_model.transcriptionState().message),
                             ui::interfaceFont(12, QFont::Normal),
                             ui::tokens::warning.resolve(this), group);
    m_failure->setWordWrap(true);
    group->addWidget(m_failure);
    auto* tryAgain = new ui::EditorSoftButton("Try Again", "waveform",
                                              ui::EditorSoftButton::Role::normal, false, group);
    connect(tryAgain, &QAbstractButton::clicked, this, [this] { m_model.startTranscription(); });
    m_tryAgain = tryAgain;
    group->addWidget(tryAgain);
    stack->addWidget(group);
}

void StudioCaptionsSection::buildFull(QVBoxLayout* stack) {
    stack->addWidget(buildCaptionsGroup());
    stack->addWidget(buildTextGroup());
    buildLanguage(stack);
    m_edit = new StudioCaptionsEditGroup(m_model, m_state, m_context, m_content);
    stack->addWidget(m_edit);
}

QWidget* StudioCaptionsSection::buildCaptionsGroup() {
    auto* group = new ui::InspectorGroup("Captions", m_context, m_showSwitch, m_content);

    m_styleBlock = new QWidget(group);
    auto* style = new QVBoxLayout(m_styleBlock);
    style->setContentsMargins(0, 0, 0, 0);
    style->setSpacing(10);
    style->addWidget(ui::makeInspectorLabel("Style", m_styleBlock));
    auto* tiles = new QGridLayout;
    tiles->setHorizontalSpacing(8);
    tiles->setVerticalSpacing(8);
    for (std::size_t i = 0; i < kCaptionPresets.size(); ++i) {
        auto* tile = new CaptionPresetTile(kCaptionPresets[i], m_styleBlock);
        connect(tile, &QAbstractButton::clicked, this, [this, preset = kCaptionPresets[i]] {
            changeStyle([preset](SubtitleBarStyle& s) { applyPreset(s, preset); });
        });
        tiles->addWidget(tile, static_cast<int>(i / 3), static_cast<int>(i % 3));
        m_presetTiles.push_back(tile);
    }
    for (int column = 0; column < 3; ++column) tiles->setColumnStretch(column, 1);
    style->addLayout(tiles);
    m_styleNote = ui::makeInspectorNote(
        "This style follows each word as it's said. These captions came before that - Listen Again "
        "to use it.",
        m_styleBlock);
    style->addWidget(m_styleNote);
    group->addWidget(m_styleBlock);

    m_lookBlock = new QWidget(group);
    auto* look = new QVBoxLayout(m_lookBlock);
    look->setContentsMargins(0, 0, 0, 0);
    look->setSpacing(10);
    look->addWidget(ui::makeInspectorLabel("Look", m_lookBlock));
    auto* cards = new QGridLayout;
    cards->setHorizontalSpacing(8);
    cards->setVerticalSpacing(10);
    for (std::size_t i = 0; i < kCaptionLookCards.size(); ++i) {
        auto* card = new CaptionLookCard(kCaptionLookCards[i], m_lookBlock);
        connect(card, &QAbstractButton::clicked, this, [this, value = kCaptionLookCards[i]] {
            changeStyle([value](SubtitleBarStyle& s) { s.look = value; });
        });
        cards->addWidget(card, static_cast<int>(i / 2), static_cast<int>(i % 2));
        m_lookCards.push_back(card);
    }
    cards->setColumnStretch(0, 1);
    cards->setColumnStretch(1, 1);
    look->addLayout(cards);
    group->addWidget(m_lookBlock);

    m_saveButton = new ui::EditorSoftButton("Save Captions File", "arrow.down.doc",
                                            ui::EditorSoftButton::Role::normal, false, group);
    m_saveButton->setToolTip(QStringLiteral("Save the captions as an SRT or WebVTT file"));
    auto* menu = new QMenu(m_saveButton);
    for (const RecordingCaptionFile kind : {RecordingCaptionFile::srt, RecordingCaptionFile::vtt}) {
        menu->addAction(QString::fromStdString(captionFileMenuTitle(kind)), this,
                        [this, kind] { chooseAndSaveCaptionsFile(kind); });
    }
    connect(m_saveButton, &QAbstractButton::clicked, this, [this, menu] {
        menu->popup(m_saveButton->mapToGlobal(QPoint(0, m_saveButton->height())));
    });
    group->addWidget(m_saveButton);
    m_saveError = coloredLabel({}, ui::interfaceFont(12, QFont::Normal),
                               ui::tokens::warning.resolve(this), group);
    m_saveError->setWordWrap(true);
    m_saveError->hide();
    group->addWidget(m_saveError);
    return group;
}

QWidget* StudioCaptionsSection::buildTextGroup() {
    auto* group = new ui::InspectorGroup("Text", m_context, nullptr, m_content);
    auto* card = new ui::InspectorCard(group->childContext(), group);
    m_textCard = card;
    const ui::InspectorContext& rows = card->childContext();

    std::vector<std::string> places;
    for (const StudioCaptionPlace place : kCaptionPlaces) places.push_back(placeTitle(place));
    m_position = new ui::InspectorMenuRow("Position", places, 0, card);
    m_position->chips()->onSelect = [this](int index) {
        const double position = verticalPosition(kCaptionPlaces[static_cast<std::size_t>(index)]);
        changeStyle([position](SubtitleBarStyle& s) { s.verticalPosition = position; });
    };
    card->addRow(m_position);

    const QColor primary = ui::tokens::textPrimary.resolve(this);
    m_fontMenu = new QComboBox;
    m_fontMenu->setAccessibleName(QStringLiteral("Font"));
    m_fontMenu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Focused by its click, the menu has the keys it uses (Space, letters, Home, End) before the
    // window's.
    ui::setHandlesOwnKeys(*m_fontMenu);
    for (const SubtitleFont font : kCaptionFonts)
        m_fontMenu->addItem(QString::fromStdString(fontTitle(font)));
    connect(m_fontMenu, &QComboBox::activated, this, [this](int index) {
        const SubtitleFont font = kCaptionFonts[static_cast<std::size_t>(index)];
        changeStyle([font](SubtitleBarStyle& s) { s.font = font; });
    });
    card->addRow(titledRow(coloredLabel(QStringLiteral("Font"),
                                        ui::interfaceFont(13, QFont::Normal), primary, nullptr),
                           m_fontMenu, card));

    m_textSwatches = new CaptionSwatches;
    m_textSwatches->onSelect = [this](SubtitleColor color) {
        changeStyle([color](SubtitleBarStyle& s) { s.textColor = color; });
    };
    card->addRow(titledRow(coloredLabel(QStringLiteral("Colour"),
                                        ui::interfaceFont(13, QFont::Normal), primary, nullptr),
                           m_textSwatches, card));

    ui::RichSlider::Options size{
        .title = "Size", .range = {0.6, 1.8}, .defaultValue = 1.0, .valueText = [](double v) {
            char text[16];
            std::snprintf(text, sizeof text, "%.1f\u00d7", v);
            return std::string(text);
        }};
    m_size = new ui::RichSlider(size, m_model.subtitleStyle().fontScale, rows, card);
    m_size->setValueBinding = [this](double value) {
        changeStyle([value](SubtitleBarStyle& s) { s.fontScale = value; });
    };
    card->addRow(m_size);

    m_wordSwitch = new ui::InspectorSwitch("Light up each word", false, card);
    m_wordSwitch->control()->onChange = [this](bool on) {
        changeStyle([on](SubtitleBarStyle& s) { s.highlightsSpokenWord = on; });
    };
    card->addRow(m_wordSwitch);

    m_highlightTitle = coloredLabel(QStringLiteral("Word colour"),
                                    ui::interfaceFont(13, QFont::Normal), primary, nullptr);
    m_highlightSwatches = new CaptionSwatches;
    m_highlightSwatches->onSelect = [this](SubtitleColor color) {
        changeStyle([color](SubtitleBarStyle& s) { s.highlightColor = color; });
    };
    m_highlightRow = titledRow(m_highlightTitle, m_highlightSwatches, card);
    card->addRow(m_highlightRow);

    group->addWidget(card);
    return group;
}

void StudioCaptionsSection::buildLanguage(QVBoxLayout* stack) {
    auto* row = new StudioPageRow("Language", "globe", std::nullopt, m_content);
    m_pageRow = row;
    connect(row, &QAbstractButton::clicked, this, [this] {
        if (m_context.panel) m_context.panel->setOpenPage(std::string(languagePageID));
    });
    stack->addWidget(row);

    auto* page = new ui::InspectorPage(languagePageID, "Language", "globe", std::nullopt, m_context,
                                       m_content);
    m_page = page;
    auto* body = new QWidget(page);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makePicker(body));
    layout->addSpacing(10);
    if (!m_services.speechModelFolder.empty()) {
        // The menu offers what the speech models on this computer read; say how to get more.
        m_languageNote = ui::makeInspectorNote(
            "The languages are those of the speech models on this computer. For another, put a "
            "multilingual whisper model (a ggml .bin file) in the Speech Models folder.",
            body);
        layout->addWidget(m_languageNote);
        layout->addSpacing(8);
        if (m_services.revealFile) {
            m_speechModels = new ui::EditorSoftButton("Show Speech Models Folder", "folder",
                                                      ui::EditorSoftButton::Role::normal, false,
                                                      body);
            connect(m_speechModels, &QAbstractButton::clicked, this, [this] {
                std::error_code error;
                std::filesystem::create_directories(m_services.speechModelFolder, error);
                m_services.revealFile(m_services.speechModelFolder);
            });
            layout->addWidget(m_speechModels, 0, Qt::AlignLeft);
            layout->addSpacing(10);
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_listenAgain = new ui::EditorSoftButton("Listen Again", "arrow.clockwise",
                                             ui::EditorSoftButton::Role::normal, false, body);
    connect(m_listenAgain, &QAbstractButton::clicked, this,
            [this] { m_model.startTranscription(); });
    buttons->addWidget(m_listenAgain);
    m_remove = new ui::EditorSoftButton("Remove", "trash", ui::EditorSoftButton::Role::destructive,
                                        false, body);
    connect(m_remove, &QAbstractButton::clicked, this, [this] { m_model.clearCaptions(); });
    buttons->addWidget(m_remove);
    layout->addLayout(buttons);
    layout->addSpacing(14);
    page->addWidget(body);
    stack->addWidget(page);
}

void StudioCaptionsSection::refresh() {
    const bool full = m_shown == StudioCaptionsSectionState::full;
    if (m_showSwitch) {
        m_showSwitch->setOn(m_model.showsSubtitles());
        // Left with the section (a page is open, so the header shows none): not shown.
        m_showSwitch->setVisible(full && m_showSwitch->parentWidget() != this);
    }
    if (!full) return;
    const SubtitleBarStyle& style = m_model.subtitleStyle();
    const bool shows = m_model.showsSubtitles();
    const bool hasWords = !m_model.transcriptWords().empty();
    const auto& manifest = m_model.manifest();

    m_styleBlock->setEnabled(shows);
    m_lookBlock->setEnabled(shows);
    m_textCard->setEnabled(shows);
    for (CaptionPresetTile* tile : m_presetTiles) tile->setSelected(tile->preset() == style.preset);
    for (CaptionLookCard* card : m_lookCards) card->setSelected(card->look() == style.look);
    m_styleNote->setVisible(showsStyleNote(style, hasWords));
    refreshSamples();

    const StudioCaptionPlace place = captionPlace(style.verticalPosition);
    m_position->chips()->setSelected(
        static_cast<int>(std::ranges::find(kCaptionPlaces, place) - kCaptionPlaces.begin()));
    m_fontMenu->setCurrentIndex(
        static_cast<int>(std::ranges::find(kCaptionFonts, style.font) - kCaptionFonts.begin()));
    m_textSwatches->setSelection(style.textColor);
    m_textSwatches->setAutomatic(automaticTextSwatch(style));
    if (!m_size->isDragging()) m_size->setValue(style.fontScale);
    const StudioCaptionWordControls words = captionWordControls(style, hasWords);
    // A card row stands in a holder of its own: the holder goes with the row.
    m_wordSwitch->parentWidget()->setVisible(words.showsWordSwitch);
    m_wordSwitch->control()->setOn(style.highlightsSpokenWord);
    m_highlightRow->parentWidget()->setVisible(words.colourRowTitle.has_value());
    if (words.colourRowTitle)
        m_highlightTitle->setText(QString::fromStdString(*words.colourRowTitle));
    m_highlightSwatches->setSelection(style.highlightColor);
    m_highlightSwatches->setAutomatic(automaticHighlightSwatch(style));

    m_listenAgain->setVisible(manifest && manifest->includesMicrophone);
    const bool pageOpen =
        m_context.panel && m_context.panel->openPage() == std::string(languagePageID);
    const bool anyPageOpen = m_context.panel && m_context.panel->openPage().has_value();
    m_page->setVisible(pageOpen || !m_context.panel);
    m_pageRow->setVisible(!anyPageOpen && m_context.panel);
}

void StudioCaptionsSection::refreshSamples() {
    const SubtitleBarStyle& style = m_model.subtitleStyle();
    const QImage& frame = m_state.captionPreviewFrame();
    for (CaptionPresetTile* tile : m_presetTiles) tile->setSample(style, frame);
    for (CaptionLookCard* card : m_lookCards) card->setSample(style, frame);
}

void StudioCaptionsSection::loadPreviewFrame() {
    const std::filesystem::path movie = m_model.screenMovieURL();
    if (!m_services.loadPosterFrame || movie.empty()) return;
    const int request = ++m_previewRequest;
    m_previewMovie = movie;
    QPointer<StudioCaptionsSection> self(this);
    m_services.loadPosterFrame(movie, [self, request](QImage frame) {
        if (!self || request != self->m_previewRequest) return;
        self->m_state.setCaptionPreviewFrame(std::move(frame));
    });
}

void StudioCaptionsSection::changeStyle(const std::function<void(SubtitleBarStyle&)>& change) {
    SubtitleBarStyle style = m_model.subtitleStyle();
    change(style);
    m_model.setSubtitleStyle(style);
}

bool StudioCaptionsSection::saveCaptionsFile(RecordingCaptionFile kind,
                                             const std::filesystem::path& file) {
    const std::string text = captionFileText(m_model.subtitleCues(), m_model.clipTimeline(), kind);
    const auto written = foundation::writeFileAtomically(file, text);
    if (!written) {
        foundation::log::notice("[Kestrel Capture] The captions file was not saved: " +
                                written.error().description);
        if (m_services.beep) {
            m_services.beep();
        } else {
            QApplication::beep();
        }
        // The beep is often silent on this desktop: say it where the user looks.
        if (m_saveError) {
            m_saveError->setText(QString::fromStdString("Couldn't save the captions file. " +
                                                        written.error().description));
            m_saveError->show();
        }
        return false;
    }
    if (m_saveError) m_saveError->hide();
    revealFile(m_services.revealFile, file);
    return true;
}

void StudioCaptionsSection::chooseAndSaveCaptionsFile(RecordingCaptionFile kind) {
    const std::string name = captionsFileName(m_model.title(), kind);
    const auto file = m_services.chooseCaptionsFile ? m_services.chooseCaptionsFile(name, kind)
                                                    : chooseWithDialog(window(), name, kind);
    if (!file) return;
    saveCaptionsFile(kind, *file);
}

}  // namespace studio
