#include "studio/view/RecordingStudioWindow.h"

#include "studio/render/ExportFraming.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "foundation/Log.h"
#include "platform/Defaults.h"
#include "platform/KeyCodes.h"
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
#include "studio/view/StudioExportSheet.h"
#include "studio/view/StudioSidebar.h"
#include "studio/view/StudioPreviewGeometry.h"
#include "studio/view/StudioTimelineEditor.h"
#include "studio/view/StudioTimelineToolbar.h"
#include "studio/view/StudioVideoMenu.h"
#include "studio/view/StudioClipTransitionCard.h"
#include "studio/view/StudioProgressPills.h"
#include "studio/view/StudioWindowTexts.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AspectGlyph.h"
#include "ui/widgets/CanvasToolbar.h"
#include "ui/widgets/EditorCloseGuard.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorKeyMonitor.h"
#include "ui/widgets/EditorShortcutsSheet.h"
#include "ui/widgets/EditorWindowCount.h"
#include "ui/widgets/WindowShortcuts.h"

namespace studio {

namespace fs = std::filesystem;

namespace {

using annotation::CropAspectRatio;

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* made = new QLabel(text, parent);
    made->setFont(ui::interfaceFont(pixelSize, weight));
    setTextColor(made, color);
    return made;
}

// A plain text-and-symbol header button.
QToolButton* headerButton(const QString& title, const std::string& symbol, const QColor& color, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setIcon(QIcon(ui::symbolPixmap(symbol, QSize(15, 15), color, parent->devicePixelRatioF())));
    button->setToolButtonStyle(title.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFont(ui::interfaceFont(13, QFont::Medium));
    button->setMinimumHeight(28);
    setTextColor(button, color);
    return button;
}

std::string aspectTitle(ExportAspectPreset preset) {
    switch (preset) {
    case ExportAspectPreset::original: return "Original";
    case ExportAspectPreset::wide16x9: return "16:9";
    case ExportAspectPreset::vertical9x16: return "9:16";
    case ExportAspectPreset::square: return "1:1";
    case ExportAspectPreset::portrait4x5: return "4:5";
    }
    return "Original";
}

std::string aspectMenuItem(ExportAspectPreset preset) {
    switch (preset) {
    case ExportAspectPreset::original: return "Original - as recorded";
    case ExportAspectPreset::wide16x9: return "16:9  Widescreen";
    case ExportAspectPreset::vertical9x16: return "9:16  Vertical video";
    case ExportAspectPreset::square: return "1:1  Square";
    case ExportAspectPreset::portrait4x5: return "4:5  Feed post";
    }
    return {};
}

constexpr CropAspectRatio kCropShapes[] = {CropAspectRatio::freeform,   CropAspectRatio::original,
                                           CropAspectRatio::square,     CropAspectRatio::sixteenNine,
                                           CropAspectRatio::nineSixteen, CropAspectRatio::fourThree,
                                           CropAspectRatio::threeTwo};

// The failure page: a symbol, "This recording didn't open" and the model's error.
QWidget* failurePage(QLabel*& detail, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    auto* icon = new QLabel(page);
    icon->setObjectName("failureSymbol");
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* title = label("This recording didn't open", 20, QFont::DemiBold, ui::tokens::textPrimary.resolve(parent), page);
    title->setObjectName("failureTitle");
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    detail = label({}, 13, QFont::Normal, ui::tokens::textSecondary.resolve(parent), page);
    detail->setObjectName("failureDetail");
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    detail->setTextFormat(Qt::PlainText);
    column->addWidget(detail);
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
    m_model = m_environment.makeModel(m_url);
    m_registration.update(m_url);
    buildContent();
    m_videoMenu = new StudioVideoMenu(
        *m_model, [this] { requestExport(); }, [this] { showShortcuts(); }, this);
    menuBar()->addMenu(m_videoMenu);
    // The sizes are the content's; the menu bar comes on top of them.
    const int bar = menuBar()->sizeHint().height();
    setMinimumSize(1000, 720 + bar);
    resize(1360, 860 + bar);
    connect(m_model.get(), &RecordingStudioModel::propertyChanged, this, &RecordingStudioWindow::modelChanged);
    wireCloseGuard();
    applyPalette();
    refreshTitle();
    m_model->load();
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

    // The layout: the side panel at the leading edge, beside the canvas card over the timeline
    // card.
    auto* layoutPage = new QWidget(m_pages);
    m_sidebarRow = new QHBoxLayout(layoutPage);
    m_sidebarRow->setContentsMargins(0, 0, 0, 0);
    m_sidebarRow->setSpacing(0);
    auto* editColumn = new QWidget(layoutPage);
    editColumn->setObjectName("studioEditColumn");
    m_sidebarRow->addWidget(editColumn, 1);
    auto* layout = new QVBoxLayout(editColumn);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    auto* canvasCard = new StudioCardBackground(16, 0.55, editColumn);
    canvasCard->setMinimumWidth(560);
    auto* canvasColumn = new QVBoxLayout(canvasCard);
    canvasColumn->setContentsMargins(0, 0, 0, 0);
    canvasColumn->setSpacing(0);
    m_canvasBar = new QWidget(canvasCard);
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
    layout->addWidget(canvasCard, 1);

    // The timeline editor on its card.
    auto* timelineCard = new StudioCardBackground(16, 1.0, editColumn);
    auto* timelineColumn = new QVBoxLayout(timelineCard);
    timelineColumn->setContentsMargins(0, 0, 0, 0);
    m_timelineEditor = new StudioTimelineEditor(*m_model, [this] { presentImagePicker(); }, timelineCard);
    m_timelineEditor->setCaches(m_environment.thumbnails, m_environment.waveform);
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
    layout->addWidget(timelineCard);
    m_pages->addWidget(layoutPage);
    m_pages->addWidget(failurePage(m_failureDetail, m_pages));
    setCentralWidget(root);

    if (m_isSidebarPresented) makeSidebar();

    m_keys = new ui::EditorKeyMonitor(*root, [this](const ui::EditorKeyPress& press) { return handleKeyDown(press); });
    rebuildHeader();
    rebuildCanvasBar();
    refreshTimeline();
}

// --- Side panel ------------------------------------------------------------------------------

void RecordingStudioWindow::makeSidebar() {
    StudioSidebarServices services;
    services.thumbnails = m_environment.thumbnails;
    services.wallpapers = m_environment.wallpapers;
    services.defaults = &m_environment.defaults;
    services.transitionCard = [](RecordingStudioModel& model, const foundation::Uuid& clip) -> QWidget* {
        return new StudioClipTransitionCard(model, clip);
    };
    m_sidebar = new StudioSidebar(*m_model, m_section, std::move(services), m_sidebarRow->parentWidget());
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
                                            .revealFile = m_environment.revealFile};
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
    m_sidebarRow->insertWidget(0, m_sidebar);
}

void RecordingStudioWindow::setSidebarPresented(bool presented) {
    if (presented == m_isSidebarPresented) return;
    m_isSidebarPresented = presented;
    if (presented) {
        makeSidebar();
        m_sidebar->show();
    } else if (m_sidebar) {
        // The panel may hold the control that asked for this: it goes once the event is over.
        m_sidebar->hide();
        m_sidebarRow->removeWidget(m_sidebar);
        m_sidebar->deleteLater();
        m_sidebar = nullptr;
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
    case StudioProperty::shareState:
    case StudioProperty::saveFlash:
    case StudioProperty::undoRevision:
    case StudioProperty::duration:
    case StudioProperty::lastSavedDocument:
    case StudioProperty::isPlaying:
        rebuildHeader();
        if (property == StudioProperty::exportState) rebuildCanvasBar();
        refreshTimeline();
        return;
    case StudioProperty::isCroppingVideo:
    case StudioProperty::videoCropAspect:
    case StudioProperty::exportAspect:
    case StudioProperty::exportAspectMode:
    case StudioProperty::videoSize:
        rebuildCanvasBar();
        return;
    case StudioProperty::clipTimeline:
    case StudioProperty::selectedClipID:
    case StudioProperty::isSplitMode:
    case StudioProperty::pieceLooks:
    case StudioProperty::sourceDuration:
        refreshTimeline();
        return;
    default:
        return;
    }
}

void RecordingStudioWindow::refreshTitle() {
    setWindowTitle(QString::fromStdString(studioWindowTitle(m_model->title(), m_model->hasUnsavedChanges())));
}

QString RecordingStudioWindow::breadcrumbDetail() const {
    const auto detail = studioBreadcrumbDetail(m_model->isLoaded(), m_model->duration(), m_model->hasUnsavedChanges(),
                                               !m_model->lastSavedDocument().has_value());
    return QString::fromStdString(detail.value_or(""));
}

void RecordingStudioWindow::refreshTimeline() { m_timelineEditor->toolbar()->refresh(); }

StudioAddMenu* RecordingStudioWindow::addMenu() const { return m_timelineEditor->toolbar()->addMenu(); }

// --- Header ----------------------------------------------------------------------------------

void RecordingStudioWindow::rebuildHeader() {
    while (auto* item = m_headerRow->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    RecordingStudioModel& model = *m_model;
    const QColor secondary = ui::tokens::textSecondary.resolve(this);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    const QColor accent = ui::tokens::accent.resolve(this);

    auto* library = new ui::EditorIconButton("square.grid.2x2", "Library", m_header);
    library->setObjectName("libraryButton");
    library->setAccessibleName("Library");
    connect(library, &QAbstractButton::clicked, this, [this] {
        if (m_environment.openLibrary) m_environment.openLibrary();
    });
    m_headerRow->addWidget(library);
    m_headerRow->addStretch(1);

    // The breadcrumb: Library / title, with the detail.
    auto* libraryText = new QPushButton("Library", m_header);
    libraryText->setObjectName("breadcrumbLibrary");
    libraryText->setFlat(true);
    libraryText->setFont(ui::interfaceFont(13, QFont::Normal));
    libraryText->setToolTip("Open the Library");
    libraryText->setCursor(Qt::PointingHandCursor);
    setTextColor(libraryText, secondary);
    connect(libraryText, &QPushButton::clicked, this, [this] {
        if (m_environment.openLibrary) m_environment.openLibrary();
    });
    m_headerRow->addWidget(libraryText);
    m_headerRow->addWidget(label("/", 13, QFont::Normal, ui::tokens::textTertiary.resolve(this), m_header));
    auto* title = new QPushButton(QString::fromStdString(model.title()), m_header);
    title->setObjectName("studioTitle");
    title->setFlat(true);
    title->setFont(ui::interfaceFont(13, QFont::DemiBold));
    setTextColor(title, primary);
    if (model.canRename()) {
        title->setToolTip("Rename");
        title->setCursor(Qt::PointingHandCursor);
        connect(title, &QPushButton::clicked, this, &RecordingStudioWindow::presentRename);
    } else {
        title->setEnabled(false);
        setTextColor(title, primary);
    }
    m_headerRow->addWidget(title);
    const QString detail = breadcrumbDetail();
    if (!detail.isEmpty()) {
        auto* detailLabel = label(detail, 12, QFont::Normal, secondary, m_header);
        detailLabel->setObjectName("breadcrumbDetail");
        m_headerRow->addWidget(detailLabel);
    }
    m_headerRow->addStretch(1);

    // Undo, Redo and the More menu.
    auto* undo = new ui::EditorIconButton("arrow.uturn.backward", "Undo  Ctrl+Z", m_header);
    undo->setObjectName("undoButton");
    undo->setShortcut(QKeySequence::Undo);
    undo->setEnabled(model.editUndoManager().canUndo());
    connect(undo, &QAbstractButton::clicked, this, [&model] { model.undo(); });
    m_headerRow->addWidget(undo);
    auto* redo = new ui::EditorIconButton("arrow.uturn.forward", "Redo  Shift+Ctrl+Z", m_header);
    redo->setObjectName("redoButton");
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    redo->setEnabled(model.editUndoManager().canRedo());
    connect(redo, &QAbstractButton::clicked, this, [&model] { model.redo(); });
    m_headerRow->addWidget(redo);
    auto* more = headerButton({}, "ellipsis", secondary, m_header);
    more->setObjectName("moreMenu");
    more->setToolTip("Look, Settings and the settings panel");
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    menu->addSection("Look");
    if (model.isDefaultLook()) {
        menu->addAction("Your Default Look")->setEnabled(false);
    } else {
        auto* make = menu->addAction("Make This My Default Look");
        make->setEnabled(model.isLoaded());
        connect(make, &QAction::triggered, this, [&model] { model.makeCurrentLookDefault(); });
    }
    if (model.canUseDefaultLook()) {
        connect(menu->addAction("Use My Default Look"), &QAction::triggered, this, [&model] { model.useDefaultLook(); });
    }
    menu->addSeparator();
    auto* panel = menu->addAction(m_isSidebarPresented ? "Hide Settings Panel" : "Show Settings Panel");
    panel->setObjectName("settingsPanelAction");
    connect(panel, &QAction::triggered, this, [this] { setSidebarPresented(!m_isSidebarPresented); });
    auto* settings = menu->addAction("Kestrel Capture Settings\u2026");
    connect(settings, &QAction::triggered, this, [this] {
        if (m_environment.openSettings) m_environment.openSettings();
    });
    more->setMenu(menu);
    m_headerRow->addWidget(more);
    m_headerRow->addSpacing(8);

    // Save, then Share.
    if (model.session()) {
        const bool flash = model.saveFlash();
        auto* save = headerButton(flash ? "Saved" : "Save", flash ? "checkmark.circle.fill" : "square.and.arrow.down",
                                  flash ? accent : secondary, m_header);
        save->setObjectName("saveButton");
        save->setShortcut(QKeySequence::Save);
        save->setEnabled(model.hasUnsavedChanges() && bool(m_environment.save));
        save->setToolTip(model.hasUnsavedChanges() ? "Save your changes  Ctrl+S" : "Everything is saved");
        connect(save, &QToolButton::clicked, this, [this] {
            if (m_environment.save) m_environment.save(*m_model);
        });
        m_headerRow->addWidget(save);
    }
    if (m_environment.isCloudConfigured && m_environment.isCloudConfigured()) {
        const auto& share = model.shareState();
        using Kind = RecordingStudioShareState::Kind;
        if (share.kind == Kind::rendering || share.kind == Kind::uploading) {
            m_headerRow->addWidget(new SharePill(share.kind == Kind::rendering ? "Rendering" : "Uploading",
                                                 share.kind == Kind::rendering ? share.progress : 0,
                                                 [&model] { model.cancelShare(); }, m_header));
        } else if (share.kind == Kind::finished) {
            auto* copied = headerButton("Link Copied", "checkmark.circle.fill", accent, m_header);
            copied->setToolTip("Copy the link again");
            const QString link = QString::fromStdString(share.text);
            connect(copied, &QToolButton::clicked, this, [link] { QApplication::clipboard()->setText(link); });
            m_headerRow->addWidget(copied);
            if (isOpenableShareLink(share.text)) {
                auto* open = headerButton({}, "arrow.up.right.square", secondary, m_header);
                open->setObjectName("openShareLink");
                open->setToolTip("Open the link");
                open->setAccessibleName("Open Share Link");
                connect(open, &QToolButton::clicked, this, [link] { QDesktopServices::openUrl(QUrl(link)); });
                m_headerRow->addWidget(open);
            }
        } else {
            auto* shareButton = headerButton(share.kind == Kind::failed ? "Couldn't Share" : "Share",
                                             share.kind == Kind::failed ? "exclamationmark.triangle.fill" : "link",
                                             secondary, m_header);
            shareButton->setObjectName("shareButton");
            shareButton->setToolTip(share.kind == Kind::failed ? QString::fromStdString(share.text)
                                                               : "Upload the video and copy its link");
            shareButton->setEnabled(model.canStartShare());
            connect(shareButton, &QToolButton::clicked, this, [this] {
                const bool social = m_environment.defaultSocialEnabled ? m_environment.defaultSocialEnabled() : true;
                m_model->share(m_model->title(), social);
            });
            m_headerRow->addWidget(shareButton);
        }
    }
    m_headerRow->addSpacing(4);

    // Export.
    const auto& exportState = model.exportState();
    using ExportKind = RecordingStudioExportState::Kind;
    auto exportButton = [&] {
        auto* button = new QPushButton("Export", m_header);
        button->setObjectName("exportButton");
        button->setIcon(QIcon(ui::symbolPixmap("square.and.arrow.up", QSize(14, 14), Qt::white, devicePixelRatioF())));
        button->setFont(ui::interfaceFont(13, QFont::DemiBold));
        button->setFixedHeight(32);
        button->setToolTip("Export the finished video");
        const auto shareKind = model.shareState().kind;
        const bool enabled = model.isLoaded() && shareKind != RecordingStudioShareState::Kind::rendering &&
                             shareKind != RecordingStudioShareState::Kind::uploading;
        button->setEnabled(enabled);
        const QColor fill = enabled ? accent : ui::alpha(accent, 0.5);
        button->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                                      " padding: 0 14px; }")
                                  .arg(fill.name(QColor::HexArgb), enabled ? "white" : "rgba(255,255,255,128)"));
        connect(button, &QPushButton::clicked, this, [this] {
            if (m_model->isLoaded()) requestExport();
        });
        return button;
    };
    if (exportState.kind == ExportKind::exporting) {
        m_headerRow->addWidget(new ExportProgressPill(exportState.progress, [&model] { model.cancelExport(); }, m_header));
    } else if (exportState.kind == ExportKind::finished) {
        auto* exported = headerButton("Exported", "checkmark.circle.fill", QColor::fromRgbF(0.2, 0.72, 0.42), m_header);
        exported->setObjectName("exportedButton");
        setTextColor(exported, secondary);
        exported->setToolTip(QString::fromStdString(exportedFileHelp(exportState.url)));
        const QString folder = QString::fromStdString(exportState.url.parent_path().string());
        connect(exported, &QToolButton::clicked, this, [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
        m_headerRow->addWidget(exported);
        m_headerRow->addWidget(exportButton());
    } else if (exportState.kind == ExportKind::failed) {
        auto* failed = headerButton("Couldn't Export", "exclamationmark.triangle.fill", QColor(255, 149, 0), m_header);
        failed->setToolTip(QString::fromStdString(exportState.message));
        m_headerRow->addWidget(failed);
        auto* retry = new QPushButton("Try Again", m_header);
        connect(retry, &QPushButton::clicked, this, [this] { requestExport(); });
        m_headerRow->addWidget(retry);
    } else {
        m_headerRow->addWidget(exportButton());
    }
}

void RecordingStudioWindow::presentRename() {
    auto* popover = new QDialog(this, Qt::Popup);
    popover->setObjectName("renamePopover");
    popover->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(label("Name this recording", 13, QFont::DemiBold, ui::tokens::textPrimary.resolve(this), popover));
    auto* field = new QLineEdit(QString::fromStdString(m_model->title()), popover);
    field->setObjectName("renameField");
    field->setPlaceholderText("Name");
    field->setFixedWidth(260);
    column->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton("Cancel", popover);
    auto* rename = new QPushButton("Rename", popover);
    rename->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(rename);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, popover, &QDialog::reject);
    auto commit = [this, field, popover] {
        m_model->rename(field->text().toStdString());
        popover->accept();
    };
    connect(rename, &QPushButton::clicked, popover, commit);
    connect(field, &QLineEdit::returnPressed, popover, commit);
    if (auto* title = m_header->findChild<QPushButton*>("studioTitle")) {
        popover->adjustSize();
        const QPoint below = title->mapToGlobal(QPoint(title->width() / 2, title->height() + 4));
        popover->move(below - QPoint(popover->width() / 2, 0));
    }
    popover->show();
    field->setFocus();
    field->selectAll();
}

// --- Canvas bar ------------------------------------------------------------------------------

void RecordingStudioWindow::rebuildCanvasBar() {
    while (auto* item = m_canvasBarRow->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    RecordingStudioModel& model = *m_model;
    if (model.isCroppingVideo()) {
        const std::string shape(annotation::cropAspectTitle(model.videoCropAspect()));
        auto* shapeMenu = new ui::CanvasToolbarMenuLabel(
            shape,
            [this](QPainter& painter, const QRectF& rect) {
                ui::paintSymbol(painter, "aspectratio", rect, ui::tokens::textPrimary.resolve(this));
            },
            m_canvasBar);
        shapeMenu->setObjectName("cropShapeMenu");
        shapeMenu->setToolTip("Crop shape");
        auto* menu = new QMenu(shapeMenu);
        for (auto aspect : kCropShapes) {
            auto* action = menu->addAction(QString::fromUtf8(annotation::cropAspectTitle(aspect).data()));
            action->setCheckable(true);
            action->setChecked(aspect == model.videoCropAspect());
            connect(action, &QAction::triggered, this, [&model, aspect] { model.setVideoCropAspect(aspect); });
        }
        shapeMenu->setMenu(menu);
        m_canvasBarRow->addWidget(shapeMenu);
        auto* reset = new ui::CanvasToolbarButton("Reset", "arrow.counterclockwise", m_canvasBar);
        reset->setToolTip("Select the whole video again");
        connect(reset, &QAbstractButton::clicked, this, [&model] { model.resetVideoCrop(); });
        m_canvasBarRow->addWidget(reset);
        m_canvasBarRow->addWidget(new ui::CanvasToolbarDivider(m_canvasBar));
        auto* cancel = new ui::CanvasToolbarButton("Cancel", "xmark", m_canvasBar);
        cancel->setObjectName("cropCancel");
        connect(cancel, &QAbstractButton::clicked, this, [&model] { model.cancelVideoCrop(); });
        m_canvasBarRow->addWidget(cancel);
        auto* apply = new ui::CanvasToolbarPrimaryButton("Crop", m_canvasBar);
        apply->setObjectName("cropApply");
        connect(apply, &QAbstractButton::clicked, this, [&model] { model.applyVideoCrop(); });
        m_canvasBarRow->addSpacing(2);
        m_canvasBarRow->addWidget(apply);
        m_canvasBarRow->addSpacing(2);
        m_canvasBarRow->addStretch(1);
        return;
    }

    const auto preset = model.exportAspect();
    std::string title = aspectTitle(preset);
    if (preset != ExportAspectPreset::original)
        title += std::string(" \u00B7 ") + (model.exportAspectMode() == ExportAspectContentMode::fill ? "Fill" : "Fit");
    auto* size = new ui::CanvasToolbarMenuLabel(
        title,
        [this, ratio = aspectRatio(preset)](QPainter& painter, const QRectF& rect) {
            ui::paintAspectGlyph(painter, rect, ratio, ui::tokens::textPrimary.resolve(this));
        },
        m_canvasBar);
    size->setObjectName("videoSizeMenu");
    size->setToolTip("Video size");
    auto* menu = new QMenu(size);
    for (auto option : {ExportAspectPreset::original, ExportAspectPreset::wide16x9, ExportAspectPreset::vertical9x16,
                        ExportAspectPreset::square, ExportAspectPreset::portrait4x5}) {
        auto* action = menu->addAction(QString::fromStdString(aspectMenuItem(option)));
        action->setCheckable(true);
        action->setChecked(option == preset);
        connect(action, &QAction::triggered, this, [&model, option] { model.setExportAspect(option); });
    }
    if (preset != ExportAspectPreset::original) {
        menu->addSeparator();
        for (auto [mode, item] : {std::pair{ExportAspectContentMode::fill, "Fill - zoom in, follow the pointer"},
                                  std::pair{ExportAspectContentMode::fit, "Fit - show the whole recording"}}) {
            auto* action = menu->addAction(item);
            action->setCheckable(true);
            action->setChecked(mode == model.exportAspectMode());
            connect(action, &QAction::triggered, this, [&model, mode] { model.setExportAspectMode(mode); });
        }
    }
    size->setMenu(menu);
    m_canvasBarRow->addWidget(size);
    m_canvasBarRow->addWidget(new ui::CanvasToolbarDivider(m_canvasBar));
    auto* cropButton = new ui::CanvasToolbarButton("Crop", "crop", m_canvasBar);
    cropButton->setObjectName("cropButton");
    cropButton->setToolTip("Crop the video");
    cropButton->setEnabled(model.isLoaded() && model.exportState().kind != RecordingStudioExportState::Kind::exporting);
    connect(cropButton, &QAbstractButton::clicked, this, [&model] { model.beginVideoCrop(); });
    m_canvasBarRow->addWidget(cropButton);
    m_canvasBarRow->addStretch(1);
    if (model.isLoaded() && preset == ExportAspectPreset::original) {
        const QSizeF video = model.videoSize();
        auto* pixels = label(QString("%1 \u00D7 %2").arg(qint64(video.width())).arg(qint64(video.height())), 12,
                             QFont::Medium, ui::tokens::textSecondary.resolve(this), m_canvasBar);
        pixels->setObjectName("pixelSize");
        m_canvasBarRow->addWidget(pixels);
        m_canvasBarRow->addSpacing(9);
    }
}

// --- Keys and sheets -------------------------------------------------------------------------

bool RecordingStudioWindow::exportRuleHolds() const {
    const auto share = m_model->shareState().kind;
    return m_model->isLoaded() && m_model->exportState().kind != RecordingStudioExportState::Kind::exporting &&
           share != RecordingStudioShareState::Kind::rendering && share != RecordingStudioShareState::Kind::uploading;
}

bool RecordingStudioWindow::handleKeyDown(const ui::EditorKeyPress& press) {
    StudioKeyContext context;
    context.isLoaded = m_model->isLoaded();
    context.isSplitMode = m_model->isSplitMode();
    context.zoomEnabled = m_model->zoomEnabled();
    context.currentTime = m_model->currentTime();
    context.duration = m_model->duration();
    context.canOpenExport = exportRuleHolds();
    context.hasSelectedCue = m_model->selectedCueID().has_value();
    context.hasSelectedZoom = m_model->selectedZoomCue().has_value();
    context.canDeleteSelection = m_model->canDeleteSelection();
    context.canJoinSelectedClip = m_model->canJoinSelectedClip();
    if (perform(studioKeyAction(press, context))) return true;
    const bool plain = (press.modifiers & platform::kKnownModifiers) == 0;
    // Space is the play button's.
    if (plain && press.keyCode == 49 && m_model->isLoaded()) {
        togglePlayback();
        return true;
    }
    // The crop face's keys: Escape cancels, Return crops.
    if (m_model->isCroppingVideo() && plain && press.keyCode == 53) {
        m_model->cancelVideoCrop();
        return true;
    }
    if (m_model->isCroppingVideo() && plain && (press.keyCode == 36 || press.keyCode == 76)) {
        m_model->applyVideoCrop();
        return true;
    }
    if (plain && press.keyCode == 53) {
        handleExitCommand();
        return m_model->selectedAnnotationID().has_value();
    }
    return false;
}

bool RecordingStudioWindow::perform(const StudioKeyAction& action) {
    using Command = StudioKeyAction::Command;
    switch (action.command) {
    case Command::none: return false;
    case Command::showShortcuts: showShortcuts(); return true;
    case Command::openExport: requestExport(); return true;
    case Command::moveTo:
        m_model->pause();
        m_model->seek(action.time);
        return true;
    case Command::leaveSplitMode: m_model->setSplitMode(false); return true;
    case Command::enterSplitMode: m_model->setSplitMode(true); return true;
    case Command::deleteSelection: m_model->deleteSelection(); return true;
    case Command::addZoom: m_model->addZoom(m_model->currentTime()); return true;
    case Command::split: m_model->splitClip(m_model->currentTime()); return true;
    case Command::joinClip: m_model->joinSelectedClip(); return true;
    case Command::duplicateZoom:
        if (const auto cue = m_model->selectedZoomCue()) m_model->duplicateZoom(cue->id);
        return true;
    case Command::shuffleZoomAngle: m_model->turnSelectedZoomToRandomAngle(); return true;
    case Command::startPart: m_model->startPartAtPlayhead(); return true;
    case Command::endPart: m_model->endPartAtPlayhead(); return true;
    }
    return false;
}

void RecordingStudioWindow::togglePlayback() {
    if (!m_model->isLoaded()) return;
    if (m_model->isPlaying())
        m_model->pause();
    else
        m_model->play();
}

void RecordingStudioWindow::handleExitCommand() {
    if (m_model->isCroppingVideo()) return;
    if (m_model->selectedAnnotationID()) m_model->selectAnnotation(std::nullopt);
}

void RecordingStudioWindow::requestExport() {
    if (!exportRuleHolds() || m_exportSheet) return;
    StudioExportSheet::Inputs inputs;
    inputs.duration = m_model->duration();
    inputs.canvasSize = studioExportCanvasSize(*m_model);
    if (const auto& range = m_model->exportRange()) {
        // A part shorter than half a second or covering the whole recording is no part.
        inputs.part = m_model->normalizedExportRange(range->lower, range->upper);
    }
    inputs.settings = m_model->exportSettings();
    inputs.gifOptions = GIFExportOptions::load(m_environment.defaults);
    inputs.format = StudioExportSheetRules::initialFormat(m_environment.defaults, inputs.settings);
    inputs.copiesToClipboard = m_environment.defaults.boolValue(StudioExportSheetRules::kCopiesToClipboardKey);
    StudioExportSheet::OnExport onExport;
    if (m_environment.exportRecording) {
        onExport = [this](const StudioExportChoice& choice, std::optional<TimeRange> part, bool copies) {
            m_environment.exportRecording(*m_model, choice, part, copies);
        };
    }
    m_exportSheet = new StudioExportSheet(std::move(inputs), m_environment.defaults, std::move(onExport), this);
    m_exportSheet->open();
}

void RecordingStudioWindow::showShortcuts() {
    if (m_shortcutsSheet) return;
    m_shortcutsSheet = new ui::EditorShortcutsSheet("Studio Shortcuts", studioShortcutGroups(), this);
    m_shortcutsSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_shortcutsSheet->open();
}

namespace {

// The pictures an image annotation takes: every format the image readers know, plus SVG and
// PDF, which are drawn into a picture on import. File names here tell case apart, so each
// extension is offered in both cases ("PHOTO.JPG").
QString imageNameFilter() {
    QStringList extensions{QStringLiteral("svg"), QStringLiteral("pdf")};
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        extensions << QString::fromLatin1(format).toLower();
    }
    extensions.sort();
    extensions.removeDuplicates();
    QStringList patterns;
    for (const QString& extension : extensions) {
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    }
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

}  // namespace

void RecordingStudioWindow::presentImagePicker() {
    if (m_imagePicker) {
        m_imagePicker->raise();
        m_imagePicker->activateWindow();
        return;
    }
    auto* picker = new QFileDialog(this, QStringLiteral("Choose an Image"));
    picker->setObjectName("chooseImagePanel");
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setAcceptMode(QFileDialog::AcceptOpen);
    picker->setFileMode(QFileDialog::ExistingFile);
    picker->setNameFilter(imageNameFilter());
    // The window is the context: a panel answered after the window went calls nothing.
    connect(picker, &QFileDialog::fileSelected, this, [this](const QString& file) {
        if (file.isEmpty()) return;
        m_model->addImage(std::filesystem::path(QFile::encodeName(file).toStdString()));
    });
    m_imagePicker = picker;
    picker->open();
}

// --- Close guard and presence ----------------------------------------------------------------

void RecordingStudioWindow::wireCloseGuard() {
    QPointer<RecordingStudioWindow> self(this);
    m_closeGuard->hasUnsavedChanges = [self] { return self && self->m_model->hasUnsavedChanges(); };
    m_closeGuard->offersDelete = [self] { return self && !self->m_model->lastSavedDocument().has_value(); };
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
    m_closeGuard->attach(this);
    m_closeGuard->refreshDocumentEdited();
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
    QMainWindow::showEvent(event);
    appear();
}

void RecordingStudioWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        disappear();
        m_model->tearDown();
    }
}

bool RecordingStudioWindow::event(QEvent* event) {
    // A forced appearance arrives as a property of the window.
    if (event->type() == QEvent::DynamicPropertyChange) {
        applyPalette();
        rebuildHeader();
        rebuildCanvasBar();
        refreshTimeline();
    }
    return QMainWindow::event(event);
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
    if (auto* icon = findChild<QLabel*>("failureSymbol")) {
        icon->setPixmap(ui::symbolPixmap("exclamationmark.triangle", QSize(40, 40), ui::tokens::textSecondary.resolve(this),
                                         devicePixelRatioF()));
    }
    if (auto* title = findChild<QLabel*>("failureTitle")) setTextColor(title, ui::tokens::textPrimary.resolve(this));
    if (m_failureDetail) setTextColor(m_failureDetail, ui::tokens::textSecondary.resolve(this));
}

}  // namespace studio
