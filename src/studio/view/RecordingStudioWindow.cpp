#include "studio/view/RecordingStudioWindow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileSystemWatcher>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "foundation/Log.h"
#include "studio/inspector/StudioAnnotateSection.h"
#include "studio/inspector/StudioBackgroundSection.h"
#include "studio/inspector/StudioCameraSection.h"
#include "studio/inspector/StudioCaptionsSection.h"
#include "studio/inspector/StudioMusicPage.h"
#include "studio/inspector/StudioSoundSection.h"
#include "studio/inspector/StudioSoundtrackPage.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/view/StudioAnnotationLane.h"
#include "studio/timeline/view/StudioCameraSceneLane.h"
#include "studio/timeline/view/StudioExportPartBand.h"
#include "studio/timeline/view/StudioMusicLane.h"
#include "studio/timeline/view/StudioZoomLane.h"
#include "studio/view/StudioAddMenu.h"
#include "studio/view/StudioCardBackground.h"
#include "studio/view/StudioSidebar.h"
#include "studio/view/StudioPreviewGeometry.h"
#include "studio/view/StudioTimelineEditor.h"
#include "studio/view/StudioTimelineToolbar.h"
#include "studio/view/StudioVideoMenu.h"
#include "studio/view/StudioClipTransitionCard.h"
#include "studio/view/StudioWindowChrome.h"
#include "studio/view/StudioWindowTexts.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/EditorCloseGuard.h"
#include "ui/widgets/EditorKeyMonitor.h"
#include "ui/widgets/EditorWindowCount.h"
#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/OpeningWindowPlacement.h"
#include "ui/widgets/TextUndoPassThrough.h"
#include "ui/widgets/WindowShortcuts.h"

namespace studio {

namespace fs = std::filesystem;

namespace {

using window_chrome::label;
using window_chrome::setTextColor;

constexpr QSize kWantedContent(1360, 860);
constexpr QSize kMinimumContent(1000, 720);

// A page that says why there is no recording to edit: a symbol, a title and a detail, named
// `name` + "Symbol", "Title" and "Detail"; more can go in `column` under them.
QWidget* messagePage(const QString& name, const QString& titleText, QLabel*& detail, QVBoxLayout*& column,
                     QWidget* parent, int detailWidth = 0) {
    auto* page = new QWidget(parent);
    column = new QVBoxLayout(page);
    column->addStretch(1);
    auto* icon = new QLabel(page);
    icon->setObjectName(name + "Symbol");
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* title = label(titleText, 20, QFont::DemiBold, ui::tokens::textPrimary.resolve(parent), page);
    title->setObjectName(name + "Title");
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    detail = label({}, 13, QFont::Normal, ui::tokens::textSecondary.resolve(parent), page);
    detail->setObjectName(name + "Detail");
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    detail->setTextFormat(Qt::PlainText);
    if (detailWidth > 0) {
        // A measure that reads well, in the middle; its lines wrap to its width.
        detail->setFixedWidth(detailWidth);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(detail);
        row->addStretch(1);
        column->addLayout(row);
    } else {
        column->addWidget(detail);
    }
    return page;
}

// The failure page: "This recording didn't open" and the model's error.
QWidget* failurePage(QLabel*& detail, QWidget* parent) {
    QVBoxLayout* column = nullptr;
    QWidget* page = messagePage("failure", "This recording didn't open", detail, column, parent);
    column->addStretch(1);
    return page;
}

// The page of a recording whose folder went while it was open: the one thing left to do is to
// close the window, which its button does.
QWidget* gonePage(QLabel*& detail, QWidget& window, QWidget* parent) {
    QVBoxLayout* column = nullptr;
    QWidget* page = messagePage("gone", "This recording's folder is gone", detail, column, parent, 520);
    column->addSpacing(14);
    auto* close = new QPushButton("Close", page);
    close->setObjectName("goneCloseButton");
    close->setDefault(true);
    close->setMinimumWidth(96);
    QObject::connect(close, &QPushButton::clicked, &window, [&window] { window.close(); });
    column->addWidget(close, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

}  // namespace

RecordingStudioWindow::RecordingStudioWindow(RecordingStudioEnvironment& environment, fs::path url, QWidget* parent)
    : QMainWindow(parent), m_environment(environment), m_url(std::move(url)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("recordingStudioWindow");
    m_closeGuard = new ui::EditorCloseGuard(this);
    ui::addCloseWindowShortcut(this);
    // Ctrl+Z in a field with nothing of its own to take back undoes the last edit.
    new ui::TextUndoPassThrough(*this);
    addUndoShortcuts();
    ui::KeyboardFocusRing::shared().addWindow(this);
    m_model = m_environment.makeModel(m_url);
    m_registration.update(m_url);
    buildContent();
    m_videoMenu = new StudioVideoMenu(
        *m_model, [this] { requestExport(); }, [this] { showShortcuts(); }, this);
    menuBar()->addMenu(m_videoMenu);
    // The sizes are the content's; the menu bar comes on top of them.
    const int bar = menuBar()->sizeHint().height();
    setMinimumSize(kMinimumContent + QSize(0, bar));
    resize(kWantedContent + QSize(0, bar));
    connect(m_model.get(), &RecordingStudioModel::propertyChanged, this, &RecordingStudioWindow::modelChanged);
    if (m_environment.watchUploads) m_environment.watchUploads(this, [this] { moveSharePill(); });
    wireCloseGuard();
    applyPalette();
    // A switch of the program's appearance while the window is open (the first run, at once,
    // finds the palette just applied).
    ui::followAppearance(this, [this, built = false]() mutable {
        if (built) restyle();
        built = true;
    });
    refreshTitle();
    watchSessionFolder();
    m_model->load();
}

// The folder's own entry going (a delete, a move, the Trash) ends the watch; the changes of its
// files in between are looked at too, so a folder replaced by something else counts as gone.
void RecordingStudioWindow::watchSessionFolder() {
    if (!m_model->session()) return;
    auto* watch = new QFileSystemWatcher(this);
    // Not watched (no inotify room left): the model still looks before a save or an export.
    const QByteArray folder = QByteArray::fromStdString(m_model->session()->directoryURL().native());
    if (!watch->addPath(QFile::decodeName(folder))) return;
    connect(watch, &QFileSystemWatcher::directoryChanged, this, [this] { m_model->confirmSessionFolder(); });
}

RecordingStudioWindow::~RecordingStudioWindow() {
    disconnect(m_model.get(), nullptr, this, nullptr);
    disappear();
    m_closeGuard->detach();
    // The views read the model: they go first.
    delete takeCentralWidget();
    m_model->tearDown();
}

void RecordingStudioWindow::buildContent() {
    auto* root = new QWidget(this);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(root);
    m_header->setObjectName("studioHeader");
    m_header->setFixedHeight(48);
    m_headerRow = new QHBoxLayout(m_header);
    m_headerRow->setContentsMargins(12, 6, 12, 6);
    m_headerRow->setSpacing(6);
    column->addWidget(m_header);

    m_pages = new QStackedWidget(root);
    column->addWidget(m_pages, 1);

    // The layout: a work row of the side panel at the leading edge and the canvas card, over
    // the timeline card, which runs the window's whole width. The side panel reaches across
    // the gap between the rows to the timeline card; where the window is too short for the
    // rail of section tabs, the rail scrolls.
    auto* layoutPage = new QWidget(m_pages);
    layoutPage->setObjectName("studioLayout");
    m_layoutPage = layoutPage;
    layoutPage->installEventFilter(this);
    auto* layout = new QVBoxLayout(layoutPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* workRow = new QWidget(layoutPage);
    workRow->setObjectName("studioWorkRow");
    m_sidebarRow = new QHBoxLayout(workRow);
    m_sidebarRow->setContentsMargins(0, 0, 0, 0);
    m_sidebarRow->setSpacing(0);
    // The side panel stands in a holder whose width follows the panel's coming and going, so
    // the canvas card widens and narrows with it.
    m_sidebarHolder = new QWidget(workRow);
    m_sidebarHolder->setObjectName("studioSidebarHolder");
    m_sidebarHolder->setFixedWidth(m_isSidebarPresented ? kSidebarWidth : 0);
    m_sidebarHolder->installEventFilter(this);
    m_sidebarRow->addWidget(m_sidebarHolder);
    m_sidebarMotion = new ui::MotionAnimation([this](double presence) { placeSidebar(presence); },
                                              m_isSidebarPresented ? 1 : 0, this);
    m_sidebarMotion->setObjectName("studioSidebarMotion");
    connect(m_sidebarMotion, &ui::MotionAnimation::finished, this, [this] {
        if (m_sidebarMotion->value() <= 0 && m_leavingSidebar) m_leavingSidebar->deleteLater();
        if (m_sidebar) m_sidebar->setGraphicsEffect(nullptr);
    });
    auto* canvasHolder = new QVBoxLayout;
    // 10 on top and at the sides; the 10 below is the gap between the rows.
    canvasHolder->setContentsMargins(10, 10, 10, 10);
    auto* canvasCard = new StudioCardBackground(16, 0.55, workRow);
    canvasCard->setMinimumWidth(560);
    auto* canvasColumn = new QVBoxLayout(canvasCard);
    canvasColumn->setContentsMargins(0, 0, 0, 0);
    canvasColumn->setSpacing(0);
    m_canvasBar = new StudioCanvasBarPlate(canvasCard);
    m_canvasBar->setObjectName("studioCanvasBar");
    m_canvasBar->setFixedHeight(40);
    m_canvasBarRow = new QHBoxLayout(m_canvasBar);
    m_canvasBarRow->setContentsMargins(5, 0, 5, 0);
    m_canvasBarRow->setSpacing(2);
    auto* barHolder = new QVBoxLayout;
    barHolder->setContentsMargins(12, 12, 12, 4);
    barHolder->addWidget(m_canvasBar);
    canvasColumn->addLayout(barHolder);
    m_canvas = new StudioCanvas(*m_model, canvasCard);
    canvasColumn->addWidget(m_canvas, 1);
    canvasHolder->addWidget(canvasCard, 1);
    m_sidebarRow->addLayout(canvasHolder, 1);
    layout->addWidget(workRow, 1);

    // The timeline editor on its card.
    auto* timelineCard = new StudioCardBackground(16, 1.0, layoutPage);
    auto* timelineColumn = new QVBoxLayout(timelineCard);
    timelineColumn->setContentsMargins(0, 0, 0, 0);
    m_timelineEditor = new StudioTimelineEditor(*m_model, [this] { presentImagePicker(); }, timelineCard);
    m_timelineEditor->setCaches(m_model->timelineThumbnails(), m_model->timelineWaveform());
    m_timelineEditor->setLane(StudioTimelineLaneKind::zooms, new StudioZoomLane(*m_model, nullptr));
    m_timelineEditor->setLane(StudioTimelineLaneKind::cameraMoments, new StudioCameraSceneLane(*m_model, nullptr));
    QPointer<StudioAnnotationLane> annotations = new StudioAnnotationLane(*m_model, [this] { presentImagePicker(); });
    m_timelineEditor->setLane(StudioTimelineLaneKind::annotations, annotations);
    m_timelineEditor->setAnnotationLayoutObserver([annotations](const StudioAnnotationLaneLayout& layout) {
        if (annotations) annotations->setLaneLayout(layout);
    });
    m_timelineEditor->setLane(StudioTimelineLaneKind::music, new StudioMusicLane(*m_model, nullptr));
    m_timelineEditor->setOverlay(new StudioExportPartBand(*m_model, m_timelineEditor));
    timelineColumn->addWidget(m_timelineEditor);
    auto* timelineHolder = new QVBoxLayout;
    timelineHolder->setContentsMargins(10, 0, 10, 10);
    timelineHolder->addWidget(timelineCard);
    layout->addLayout(timelineHolder);
    m_pages->addWidget(layoutPage);
    m_pages->addWidget(failurePage(m_failureDetail, m_pages));
    m_pages->addWidget(gonePage(m_goneDetail, *this, m_pages));
    setCentralWidget(root);

    if (m_isSidebarPresented) makeSidebar();

    m_keys = new ui::EditorKeyMonitor(*root, [this](const ui::EditorKeyPress& press) { return handleKeyDown(press); });
    fitTimelineHeight();
    rebuildHeader();
    rebuildCanvasBar();
    refreshTimeline();
}

bool RecordingStudioWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_layoutPage && event->type() == QEvent::Resize) fitTimelineHeight();
    if (watched == m_sidebarHolder && event->type() == QEvent::Resize) placeSidebar(m_sidebarMotion->value());
    return QMainWindow::eventFilter(watched, event);
}

void RecordingStudioWindow::fitTimelineHeight() {
    if (!m_layoutPage || !m_timelineEditor) return;
    // The canvas card holds the bar (40 high, 12 above and 4 below) over the canvas, which keeps
    // 16 points on either side of the preview and 18 beside it.
    constexpr int kCardGaps = 3 * 10;  // above the canvas card, between the cards, below the timeline
    constexpr int kCanvasBar = 12 + 40 + 4;
    const QSizeF target = studioPreviewTargetSize(*m_model);
    const double aspect = target.height() > 0 ? target.width() / target.height() : 16.0 / 9.0;
    const double halfWindow = width() / 2.0;
    const int canvas = static_cast<int>(std::ceil(halfWindow / aspect)) + 32;
    m_timelineEditor->setHeightLimit(m_layoutPage->height() - kCardGaps - kCanvasBar - canvas);
}

// --- Side panel ------------------------------------------------------------------------------

void RecordingStudioWindow::makeSidebar() {
    StudioSidebarServices services;
    services.thumbnails = m_model->timelineThumbnails();
    services.wallpapers = m_environment.wallpapers;
    services.defaults = &m_environment.defaults;
    services.transitionCard = [](RecordingStudioModel& model, const foundation::Uuid& clip) -> QWidget* {
        return new StudioClipTransitionCard(model, clip);
    };
    m_sidebar = new StudioSidebar(*m_model, m_section, std::move(services), m_sidebarHolder);
    m_sidebar->setSectionContent(
        StudioSection::background, [this](StudioSidebar& sidebar, const ui::InspectorContext& context) {
            return new StudioBackgroundSection(sidebar.model(),
                                               {.state = sidebar.state().background,
                                                .defaults = m_environment.defaults,
                                                .wallpaperStore = m_environment.wallpapers},
                                               context);
        });
    m_sidebar->setSectionContent(
        StudioSection::annotate, [this](StudioSidebar& sidebar, const ui::InspectorContext& context) {
            return new StudioAnnotateSection(
                sidebar.model(), {sidebar.state().isAnnotationTextFocused, [this] { presentImagePicker(); }}, context);
        });
    m_sidebar->setSectionContent(StudioSection::sound,
                                 [](StudioSidebar& sidebar, const ui::InspectorContext& context) {
                                     return new StudioSoundSection(sidebar.model(), context);
                                 });
    m_sidebar->setSectionContent(
        StudioSection::captions, [this](StudioSidebar& sidebar, const ui::InspectorContext& context) {
            StudioCaptionsServices services{.defaults = m_environment.defaults,
                                            .languages = m_environment.captionLanguages,
                                            .revealFile = m_environment.revealFile,
                                            .speechModelFolder = m_environment.speechModelFolder};
            services.loadPosterFrame = [this](const std::filesystem::path& movie, std::function<void(QImage)> done) {
                m_model->loadPosterFrame(movie, m_captionStillTask.next(),
                                       [done = std::move(done)](std::optional<QImage> still) {
                                           done(still.value_or(QImage()));
                                       });
            };
            return new StudioCaptionsSection(sidebar.model(), std::move(services), sidebar.state().captions,
                                             context);
        });
    m_sidebar->setSectionContent(StudioSection::camera,
                                 [](StudioSidebar& sidebar, const ui::InspectorContext& context) {
                                     return new StudioCameraSection(sidebar.model(), sidebar.state().camera, context);
                                 });
    m_sidebar->setPageContent("sound.effects", [](StudioSidebar& sidebar, const ui::InspectorContext& context) {
        return new StudioSoundEffectsPage(sidebar.model(), context);
    });
    m_sidebar->setPageContent("sound.music", [](StudioSidebar& sidebar, const ui::InspectorContext& context) {
        return new StudioMusicPage(sidebar.model(), {}, context);
    });
    m_sidebar->setPageContent("sound.soundtrack", [this](StudioSidebar& sidebar, const ui::InspectorContext& context) {
        return new StudioSoundtrackPage(sidebar.model(), {.revealFile = m_environment.revealFile}, context);
    });
    placeSidebar(m_sidebarMotion->value());
}

void RecordingStudioWindow::placeSidebar(double presence) {
    // The panel moves in from the leading edge and fades in; the holder, and with it the room
    // the canvas card leaves, grows with it. A spring's overshoot stays inside the panel's width.
    if (!m_sidebarHolder) return;
    const double p = std::clamp(presence, 0.0, 1.0);
    m_sidebarHolder->setFixedWidth(int(std::round(kSidebarWidth * p)));
    const int x = int(std::round(-kSidebarWidth * (1 - p)));
    for (QWidget* panel : {static_cast<QWidget*>(m_sidebar), static_cast<QWidget*>(m_leavingSidebar)}) {
        if (!panel) continue;
        panel->setGeometry(x, 0, kSidebarWidth, m_sidebarHolder->height());
        if (p >= 1) {
            panel->setGraphicsEffect(nullptr);
            continue;
        }
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(panel->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(panel);
            panel->setGraphicsEffect(fade);
        }
        fade->setOpacity(p);
    }
}

void RecordingStudioWindow::setSidebarPresented(bool presented) {
    if (presented == m_isSidebarPresented) return;
    m_isSidebarPresented = presented;
    // The panel comes and goes on a spring; at once under reduce motion or off screen.
    const bool animates = isVisible() && !ui::editorReduceMotion();
    if (presented) {
        if (m_leavingSidebar) m_leavingSidebar->deleteLater();
        makeSidebar();
        m_sidebar->show();
    } else if (m_sidebar) {
        // The panel may hold the control that asked for this: it goes once the event is over,
        // or once it has moved out.
        m_leavingSidebar = m_sidebar.data();
        m_leavingSidebar->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_leavingSidebar->setFocusPolicy(Qt::NoFocus);
        m_sidebar = nullptr;
        if (!animates) m_leavingSidebar->deleteLater();
    }
    const double target = presented ? 1 : 0;
    if (animates) {
        m_sidebarMotion->animateTo(target, ui::SpringCurve{0.22, 0.85, 0});
    } else {
        m_sidebarMotion->jumpTo(target);
    }
    rebuildHeader();
}

// --- Model changes ---------------------------------------------------------------------------

void RecordingStudioWindow::modelChanged(StudioProperty property) {
    switch (property) {
    case StudioProperty::currentTime:
        refreshTimeline();
        return;
    case StudioProperty::isLoaded:
    case StudioProperty::loadError:
    case StudioProperty::isLoading:
        if (m_model->loadError()) {
            m_failureDetail->setText(QString::fromStdString(*m_model->loadError()));
            m_pages->setCurrentIndex(1);
        }
        if (m_model->isLoaded() && !m_dismissedCards) {
            m_dismissedCards = true;
            if (m_environment.dismissCards) m_environment.dismissCards(m_model->sessionURL());
        }
        rebuildHeader();
        rebuildCanvasBar();
        refreshTimeline();
        refreshTitle();
        return;
    case StudioProperty::isSessionFolderGone:
        showFolderGone();
        return;
    case StudioProperty::hasUnsavedChanges:
        m_closeGuard->refreshDocumentEdited();
        refreshTitle();
        rebuildHeader();
        return;
    case StudioProperty::nameRevision:
    case StudioProperty::session:
        refreshTitle();
        rebuildHeader();
        return;
    case StudioProperty::exportState:
        if (!moveExportPill()) rebuildHeader();
        refreshCropButton();
        refreshTimeline();
        refreshCloseQuestion(m_model->exportState());
        return;
    case StudioProperty::audioExportState:
        refreshCloseQuestion(m_model->audioExportState());
        return;
    case StudioProperty::shareState:
    case StudioProperty::shareItemID:
        if (!moveSharePill()) rebuildHeader();
        refreshTimeline();
        return;
    case StudioProperty::saveFlash:
    case StudioProperty::undoRevision:
    case StudioProperty::duration:
    case StudioProperty::lastSavedDocument:
        rebuildHeader();
        refreshTimeline();
        return;
    case StudioProperty::isPlaying:
        // The header shows nothing of it: the transport does.
        refreshTimeline();
        return;
    case StudioProperty::isCroppingVideo:
    case StudioProperty::videoCropAspect:
    case StudioProperty::exportAspect:
    case StudioProperty::exportAspectMode:
    case StudioProperty::videoSize:
        rebuildCanvasBar();
        fitTimelineHeight();
        return;
    case StudioProperty::clipTimeline:
    case StudioProperty::pieceLooks:
        // A clip's own padding sizes the canvas.
        refreshPixelSize();
        refreshTimeline();
        return;
    case StudioProperty::selectedClipID:
    case StudioProperty::isSplitMode:
    case StudioProperty::sourceDuration:
        refreshTimeline();
        return;
    case StudioProperty::style:
    case StudioProperty::videoCropRect:
    case StudioProperty::hasCameraVideo:
    case StudioProperty::exportSettings:
        refreshPixelSize();
        return;
    default:
        return;
    }
}

void RecordingStudioWindow::showFolderGone() {
    if (!m_model->isSessionFolderGone()) return;
    m_goneDetail->setText(QString::fromStdString(studioFolderGoneDetail(m_model->title())));
    m_pages->setCurrentIndex(2);
    // What was open to edit or export the recording goes with it.
    if (m_exportSheet) m_exportSheet->reject();
    if (m_imagePicker) m_imagePicker->reject();
    if (auto* rename = findChild<QDialog*>("renamePopover")) rename->reject();
    if (m_videoMenu) m_videoMenu->menuAction()->setEnabled(false);
    if (auto* close = findChild<QPushButton*>("goneCloseButton")) close->setFocus(Qt::OtherFocusReason);
    m_closeGuard->refreshDocumentEdited();
    rebuildHeader();
}

void RecordingStudioWindow::refreshTitle() {
    setWindowTitle(QString::fromStdString(studioWindowTitle(m_model->windowTitle(), m_model->hasUnsavedChanges())));
}

QString RecordingStudioWindow::breadcrumbDetail() const {
    const auto detail = studioBreadcrumbDetail(m_model->isLoaded(), m_model->duration(), m_model->hasUnsavedChanges(),
                                               m_model->hasNoSavedEdit());
    return QString::fromStdString(detail.value_or(""));
}

void RecordingStudioWindow::refreshTimeline() { m_timelineEditor->toolbar()->refresh(); }

StudioAddMenu* RecordingStudioWindow::addMenu() const { return m_timelineEditor->toolbar()->addMenu(); }

// --- Close guard and presence ----------------------------------------------------------------

void RecordingStudioWindow::wireCloseGuard() {
    QPointer<RecordingStudioWindow> self(this);
    // Edits of a recording whose folder went can't be kept: the close has nothing to ask then.
    m_closeGuard->hasUnsavedChanges = [self] {
        return self && !self->m_model->isSessionFolderGone() && self->m_model->hasUnsavedChanges();
    };
    m_closeGuard->offersDelete = [self] { return self && self->m_model->hasNoSavedEdit(); };
    m_closeGuard->projectName = [self] { return self ? self->m_model->title() : std::string("this recording"); };
    m_closeGuard->onDecision = [self](ui::EditorCloseGuard::Decision decision, std::function<void()> proceed) {
        if (!self) return;
        RecordingStudioEnvironment& environment = self->m_environment;
        RecordingStudioModel& model = *self->m_model;
        switch (decision) {
        case ui::EditorCloseGuard::Decision::save:
            if (environment.save && environment.save(model)) proceed();
            return;
        case ui::EditorCloseGuard::Decision::discard:
            if (environment.discardChanges) {
                environment.discardChanges(model, [self, proceed] {
                    if (self) proceed();
                });
            } else {
                // Nothing is dropped without the command: the draft stays for the next opening.
                proceed();
            }
            return;
        case ui::EditorCloseGuard::Decision::deleteProject:
            if (environment.deleteRecording) environment.deleteRecording(model);
            proceed();
            return;
        case ui::EditorCloseGuard::Decision::cancel: return;
        }
    };
    // An export under way is never lost without a word: the close asks first.
    m_closeGuard->runningWork = [self]() -> std::optional<ui::EditorCloseGuard::StopQuestion> {
        const auto running = self ? self->runningExport() : std::nullopt;
        if (!running) return std::nullopt;
        return ui::EditorCloseGuard::stopExportQuestion(running->progress);
    };
    m_closeGuard->stopWork = [self] {
        if (!self) return;
        RecordingStudioModel& model = *self->m_model;
        if (model.exportState().kind == RecordingStudioExportState::Kind::exporting) model.cancelExport();
        if (model.audioExportState().kind == RecordingStudioExportState::Kind::exporting) model.cancelAudioExport();
    };
    m_closeGuard->attach(this);
    m_closeGuard->refreshDocumentEdited();
}

std::optional<RecordingStudioExportState> RecordingStudioWindow::runningExport() const {
    for (const RecordingStudioExportState* state : {&m_model->exportState(), &m_model->audioExportState()}) {
        if (state->kind == RecordingStudioExportState::Kind::exporting) return *state;
    }
    return std::nullopt;
}

void RecordingStudioWindow::refreshCloseQuestion(const RecordingStudioExportState& changed) {
    // An export that failed keeps the window open to say so; one that ended otherwise lets the
    // close asked for meanwhile go on.
    const bool failed = changed.kind == RecordingStudioExportState::Kind::failed;
    m_closeGuard->refreshRunningWork(failed ? ui::EditorCloseGuard::WorkEnding::keepsWindow
                                            : ui::EditorCloseGuard::WorkEnding::closes);
}

void RecordingStudioWindow::appear() {
    if (m_onScreen) return;
    m_onScreen = true;
    ui::openEditorWindowCount().windowAppeared();
    raise();
    activateWindow();
}

void RecordingStudioWindow::disappear() {
    if (!m_onScreen) return;
    m_onScreen = false;
    m_closeGuard->detach();
    m_registration.update(std::nullopt);
    ui::openEditorWindowCount().windowDisappeared();
}

void RecordingStudioWindow::showEvent(QShowEvent* event) {
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        fitToScreen();
    }
    QMainWindow::showEvent(event);
    appear();
}

void RecordingStudioWindow::fitToScreen() {
    // The content asks for 1360 by 860 points and 1000 by 720 at least, or more where its
    // controls need it side by side; the menu bar comes on top of them.
    const int bar = menuBar()->sizeHint().height();
    const QSize contentMinimum = centralWidget() ? centralWidget()->minimumSizeHint() : QSize();
    ui::placeOpeningWindow(*this, kWantedContent + QSize(0, bar),
                           kMinimumContent.expandedTo(contentMinimum) + QSize(0, bar));
}

void RecordingStudioWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        disappear();
        m_model->tearDown();
    }
}

void RecordingStudioWindow::keyPressEvent(QKeyEvent* event) {
    // Escape that nothing took ends typing and closes nothing: a running export, an unsaved
    // edit or the window itself is never one key away from going.
    if (ui::endTypingOnEscape(*this, *event)) return;
    // A key the focused control left unused goes on to the menu's key equivalents.
    if (m_videoMenu && m_videoMenu->performKeyEquivalent(*event)) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool RecordingStudioWindow::event(QEvent* event) {
    // A forced appearance arrives as a property of the window.
    if (event->type() == QEvent::DynamicPropertyChange) restyle();
    return QMainWindow::event(event);
}

void RecordingStudioWindow::restyle() {
    applyPalette();
    rebuildHeader();
    rebuildCanvasBar();
    refreshTimeline();
}

void RecordingStudioWindow::applyPalette() {
    QPalette palette = this->palette();
    const QColor backdrop = ui::tokens::canvasBackground.resolve(this);
    palette.setColor(QPalette::Window, backdrop);
    palette.setColor(QPalette::WindowText, ui::tokens::textPrimary.resolve(this));
    palette.setColor(QPalette::Base, ui::tokens::cardBackground.resolve(this));
    palette.setColor(QPalette::Text, ui::tokens::textPrimary.resolve(this));
    palette.setColor(QPalette::Button, ui::tokens::controlFill.resolve(this));
    palette.setColor(QPalette::ButtonText, ui::tokens::textPrimary.resolve(this));
    setPalette(palette);
    setAutoFillBackground(true);
    for (const QString& name : {QStringLiteral("failure"), QStringLiteral("gone")}) {
        if (auto* icon = findChild<QLabel*>(name + "Symbol")) {
            icon->setPixmap(ui::symbolPixmap(name == "gone" ? "folder" : "exclamationmark.triangle", QSize(40, 40),
                                             ui::tokens::textSecondary.resolve(this), devicePixelRatioF()));
        }
        if (auto* title = findChild<QLabel*>(name + "Title")) {
            setTextColor(title, ui::tokens::textPrimary.resolve(this));
        }
        if (auto* detail = findChild<QLabel*>(name + "Detail")) {
            setTextColor(detail, ui::tokens::textSecondary.resolve(this));
        }
    }
}

}  // namespace studio
