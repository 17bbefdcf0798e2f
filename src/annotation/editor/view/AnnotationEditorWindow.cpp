#include "annotation/editor/view/AnnotationEditorWindow.h"

#include "annotation/editor/AnnotationBackgroundPresetStore.h"

#include <cmath>
#include <string_view>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/LookMemory.h"
#include "annotation/editor/look/AnnotationWallpaperStore.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "annotation/editor/view/AnnotationEditorEnvironment.h"
#include "annotation/editor/view/AnnotationKeyCommands.h"
#include "annotation/editor/view/ScreenshotCanvasBar.h"
#include "annotation/editor/view/ScreenshotEditorLayout.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "platform/QtScheduler.h"
#include "ui/DesignTokens.h"
#include "ui/ReadoutTexts.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorCloseGuard.h"
#include "ui/widgets/OpeningWindowPlacement.h"
#include "ui/widgets/EditorKeyMonitor.h"
#include "ui/widgets/EditorShortcutsSheet.h"
#include "ui/widgets/EditorWindowCount.h"
#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/WindowShortcuts.h"

namespace annotation {

namespace fs = std::filesystem;

std::optional<std::string> imageSizeDetail(double width, double height) {
    if (width == 0 && height == 0) return std::nullopt;
    const auto whole = [](double v) -> long long {
        if (!std::isfinite(v) || std::fabs(v) > 1e15) return 0;
        return static_cast<long long>(std::trunc(v));
    };
    return std::to_string(whole(width)) + " \u00D7 " + std::to_string(whole(height));
}

std::string editorWindowTitle(const std::optional<fs::path>& sourceURL) {
    if (!sourceURL) return "Screenshot";
    return sourceURL->stem().string();
}

// The key-command layer of an editor window: Still-mode keys through the pure key table.
class AnnotationKeyCommandLayer : public ui::EditorKeyLayer {
public:
    AnnotationKeyCommandLayer(QWidget& view, AnnotationKeyCommandCallbacks callbacks)
        : EditorKeyLayer(view, Order::commands), m_callbacks(std::move(callbacks)) {}

    bool offer(const QKeyEvent& event, QWidget* receiver) override {
        AnnotationKeyCommandCallbacks callbacks = m_callbacks;
        QWidget* host = view();
        callbacks.isKeyWindow = [host, receiver] { return ui::EditorKeyMonitor::isMeantFor(host, receiver); };
        callbacks.isEditingText = [] { return ui::isTextInput(QApplication::focusWidget()); };
        return handleEditorKeyDown(ui::EditorKeyPress::from(event), callbacks);
    }

private:
    AnnotationKeyCommandCallbacks m_callbacks;
};

namespace {

// The link button's symbol once its link is on the clipboard.
constexpr const char* kLinkCopiedSymbol = "checkmark.circle.fill";

constexpr QSize kDefaultSize(1100, 760);

QIcon symbolIcon(const char* name, const QWidget* context, double size = 15) {
    const QColor color = ui::tokens::textPrimary.resolve(context);
    const double dpr = context ? context->devicePixelRatioF() : 1.0;
    const int side = static_cast<int>(std::ceil(size));
    return QIcon(ui::symbolPixmap(name, QSize(side, side), color, dpr));
}

}  // namespace

AnnotationEditorWindow::AnnotationEditorWindow(AnnotationEditorEnvironment& environment,
                                               std::optional<fs::path> url, QWidget* parent)
    : QMainWindow(parent),
      m_environment(environment),
      m_clock(std::make_unique<foundation::SystemClock>()),
      m_scheduler(std::make_unique<platform::QtScheduler>()) {
    m_model = std::make_unique<AnnotationEditorModel>(modelServices());
    m_lookMemory = std::make_unique<LookMemoryWriter>(m_environment.modelServices.defaults, *m_clock, *m_scheduler);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("annotationEditorWindow");
    resize(kDefaultSize);
    m_commands = new AnnotationEditorCommands(*m_model, m_environment, this);
    m_closeGuard = new ui::EditorCloseGuard(this);
    ui::addCloseWindowShortcut(this);
    ui::KeyboardFocusRing::shared().addWindow(this);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_layout = new ScreenshotEditorLayout(
        *m_model, {.poster = m_environment.modelServices.poster}, m_tab,
        {.onEditorAction = [this] { clearFocusedField(); },
         .onPickImage = [this] { chooseBackdropImage(); },
         .onCloseAfterLoadFailure = [this] { close(); },
         .onShowShortcuts = [this] { showShortcuts(); },
         .showNotice = m_environment.showNotice,
         .defaults = &m_environment.modelServices.defaults,
         .lookPresets = lookPresets(),
         .wallpapers = m_environment.wallpapers},
        content);
    m_layout->inspector()->onTabChange = [this](ScreenshotInspectorTab tab) { setInspectorTab(tab); };
    m_canvas = m_layout->canvas();
    layout->addWidget(m_layout, 1);
    setCentralWidget(content);

    buildToolbar();
    applyPalette();

    m_windowKeys = new ui::EditorKeyMonitor(*content, [this](const ui::EditorKeyPress& key) {
        return handleWindowKey(key, {
                                        .showShortcuts = [this] { showShortcuts(); },
                                        .canSwitchMode = [this] { return canSwitchMode(); },
                                        .switchMode =
                                            [this] {
                                                setMode(m_mode == ScreenshotEditorMode::still
                                                            ? ScreenshotEditorMode::motion
                                                            : ScreenshotEditorMode::still);
                                            },
                                        .isMotion = [this] { return m_mode == ScreenshotEditorMode::motion; },
                                        .isExporting = [this] { return m_motion && m_motion->isExporting(); },
                                        .hasPicture = [this] { return !m_model->previewImage().isNull(); },
                                        .hasSelectedShot =
                                            [this] { return m_motion && m_motion->selectedShotIndex().has_value(); },
                                        .shotCount =
                                            [this] { return m_motion ? static_cast<int>(m_motion->plan().shots.size()) : 0; },
                                        .duplicateShot =
                                            [this] {
                                                if (const auto id = m_motion->selectedShotID()) m_motion->duplicateShot(*id);
                                            },
                                        .exportVideo = [this] { m_motion->exportVideo(); },
                                        .seekToStart =
                                            [this] {
                                                m_motion->pause();
                                                m_motion->seek(0);
                                            },
                                        .seekToEnd =
                                            [this] {
                                                m_motion->pause();
                                                m_motion->seek(m_motion->plan().totalDuration());
                                            },
                                        .step =
                                            [this](double seconds) {
                                                m_motion->pause();
                                                m_motion->seek(m_motion->time() + seconds);
                                            },
                                        .selectShot = [this](int offset) { m_motion->moveSelection(offset); },
                                        .removeShot =
                                            [this] {
                                                if (const auto id = m_motion->selectedShotID()) m_motion->deleteShot(*id);
                                            },
                                        .shuffleAngle = [this] { m_motion->turnSelectedShotToRandomAngle(); },
                                    });
    });
    AnnotationEditorModel& model = *m_model;
    AnnotationEditorCommands& commands = *m_commands;
    // A key's crop or text command switches the canvas bar as the bar's own buttons do.
    const auto throughCanvasBar = [this](std::function<void()> change) {
        return [this, change = std::move(change)] { m_layout->canvasBar()->runKeyCommand(change); };
    };
    m_commandKeys = new AnnotationKeyCommandLayer(
        *content,
        {
            .isEnabled = [&model] { return !model.isCommitting(); },
            .isSuspended = [this] { return m_mode == ScreenshotEditorMode::motion; },
            .isCropping = [&model] { return model.isCropping(); },
            .isReadingText = [&model] { return model.liveText().isActive(); },
            .onDelete = [&model] { model.deleteSelection(); },
            .onSave = [this] { clearFocusedField(); m_commands->runSavingCommand(AnnotationEditorCommands::SavingCommand::save); },
            .onCopy = [this] { clearFocusedField(); m_commands->runSavingCommand(AnnotationEditorCommands::SavingCommand::copy); },
            .onLink = [this] { clearFocusedField(); m_commands->requestLink(); },
            .onUndo = [&commands] { commands.undoEdit(); },
            .onRedo = [&commands] { commands.redoEdit(); },
            .onSelectAll =
                [&model] {
                    if (model.selectedTool() != AnnotationTool::select) model.selectTool(AnnotationTool::select);
                    model.engine().selectAll();
                },
            .onSelectTool = [&model](AnnotationTool tool) { model.selectTool(tool); },
            .onZoomIn = [&model] { model.zoomIn(); },
            .onZoomOut = [&model] { model.zoomOut(); },
            .onFitCanvas = [&model] { model.zoomToFit(); },
            .onActualSize = [&model] { model.setZoomPercent(100); },
            .onToggleCrop = throughCanvasBar([&model] {
                if (model.isCropping())
                    model.cancelCrop();
                else
                    model.beginCrop();
            }),
            .onApplyCrop = throughCanvasBar([&model] { model.applyCrop(); }),
            .onCancelCrop = throughCanvasBar([&model] { model.cancelCrop(); }),
            .onLeaveText = throughCanvasBar([&model] { model.liveText().reset(); }),
            .onSelectAllText = [&model] { model.liveText().selectAll(); },
            .onCopyText = [&model] { return model.liveText().copySelection(); },
        });

    connect(m_model.get(), &AnnotationEditorModel::propertyChanged, this,
            [this](EditorProperty property) { onModelChanged(static_cast<int>(property)); });
    connect(m_commands, &AnnotationEditorCommands::stateChanged, this, &AnnotationEditorWindow::refreshChrome);

    m_spinner.setStartValue(0.0);
    m_spinner.setEndValue(360.0);
    m_spinner.setDuration(900);
    m_spinner.setLoopCount(-1);
    connect(&m_spinner, &QVariantAnimation::valueChanged, this, &AnnotationEditorWindow::refreshSpinner);

    m_commands->configureCloseGuard(*m_closeGuard);
    // Both answers that close unload the picture the Motion is stored with, before the window
    // leaves Motion: a Motion edit still waiting for its save is written first.
    m_closeGuard->onDecision = [this, decide = std::move(m_closeGuard->onDecision)](
                                   ui::EditorCloseGuard::Decision decision, std::function<void()> proceed) {
        if (m_motion && decision != ui::EditorCloseGuard::Decision::cancel) m_motion->savePending();
        decide(decision, std::move(proceed));
    };
    // A Motion film being written is never lost without a word: the close asks first.
    m_closeGuard->runningWork = [this]() -> std::optional<ui::EditorCloseGuard::StopQuestion> {
        if (!m_motion || !m_motion->isExporting()) return std::nullopt;
        return ui::EditorCloseGuard::stopExportQuestion(m_motion->exportProgress());
    };
    m_closeGuard->stopWork = [this] {
        if (m_motion) m_motion->cancelExport();
    };
    m_closeGuard->attach(this);
    setUrl(std::move(url));
    refreshChrome();
    m_closeGuard->refreshDocumentEdited();
}

AnnotationEditorWindow::~AnnotationEditorWindow() {
    disappear();
    m_closeGuard->detach();
    // The canvas and the key layers use the model: they go before it does, and the Motion
    // session after the views that show it.
    delete takeCentralWidget();
    delete m_commands;
    m_motion.reset();
}

AnnotationEditorServices AnnotationEditorWindow::modelServices() {
    AnnotationEditorServices services = m_environment.modelServices;
    if (!services.rememberedLook) {
        services.rememberedLook = [&defaults = m_environment.modelServices.defaults] {
            return readStoredLookMemory(defaults);
        };
    }
    if (!services.activeSavedLook) {
        services.activeSavedLook = [store = lookPresets()]() -> std::optional<SavedLook> {
            const std::optional<AnnotationBackgroundPreset> active = store->activePreset();
            if (!active) return std::nullopt;
            return SavedLook{active->id, active->background};
        };
    }
    return services;
}

AnnotationBackgroundPresetStore* AnnotationEditorWindow::lookPresets() {
    if (m_environment.lookPresets) return m_environment.lookPresets;
    if (!m_ownLookPresets) {
        m_ownLookPresets = std::make_unique<AnnotationBackgroundPresetStore>(m_environment.modelServices.defaults);
    }
    return m_ownLookPresets.get();
}

void AnnotationEditorWindow::buildToolbar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName("editorToolbar");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(15, 15));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, bar);

    const auto addButton = [&](const QString& name, const QString& text, const char* symbol,
                               const QString& help, auto action) {
        auto* button = new QToolButton(bar);
        button->setObjectName(name);
        button->setText(text);
        if (symbol) button->setIcon(symbolIcon(symbol, this));
        button->setToolTip(help);
        button->setAccessibleName(text);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        connect(button, &QToolButton::clicked, this, action);
        m_toolbarItems[name] = bar->addWidget(button);
        return button;
    };

    QToolButton* library = addButton("library", QString(), "square.grid.2x2", tr("Library"), [this] {
        if (m_environment.openLibrary) m_environment.openLibrary();
    });
    library->setFixedSize(26, 26);
    library->setAccessibleName(tr("Library"));

    auto* leading = new QWidget(bar);
    leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(leading);

    auto* principal = new QWidget(bar);
    auto* row = new QHBoxLayout(principal);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    m_title = new ui::EditorWindowTitle(principal);
    row->addWidget(m_title);
    auto* rule = new QWidget(principal);
    rule->setObjectName("titleRule");
    rule->setFixedSize(1, 18);
    row->addWidget(rule);
    m_modeSwitch = new ui::EditorModeSwitch(
        {{.id = "still", .title = "Still", .symbol = "photo"},
         {.id = "motion",
          .title = "Motion",
          .symbol = "film",
          .badge = "Beta",
          .isEnabled = static_cast<bool>(m_environment.makeMotionSession)}},
        principal);
    m_modeSwitch->setToolTip(tr("Still: the screenshot. Motion: the screenshot as a video.  Ctrl+Shift+M"));
    m_modeSwitch->setAccessibleName(tr("Mode"));
    m_modeSwitch->setSelection("still");
    m_modeSwitch->onSelect = [this](const std::string& id) {
        setMode(id == "motion" ? ScreenshotEditorMode::motion : ScreenshotEditorMode::still);
    };
    row->addWidget(m_modeSwitch);
    bar->addWidget(principal);

    auto* trailing = new QWidget(bar);
    trailing->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(trailing);

    // Motion: the stored copy is up to date (hidden until the first save or a loaded Motion).
    auto* saved = new QWidget(bar);
    saved->setObjectName("motionSaved");
    saved->setToolTip(tr("This Motion is saved with its screenshot as you work, and comes back when you open it again"));
    auto* savedRow = new QHBoxLayout(saved);
    savedRow->setContentsMargins(8, 0, 8, 0);
    savedRow->setSpacing(4);
    auto* savedIcon = new QLabel(saved);
    savedIcon->setObjectName("motionSavedIcon");
    savedIcon->setFixedSize(13, 13);
    savedRow->addWidget(savedIcon);
    auto* savedText = new QLabel(tr("Saved"), saved);
    savedText->setObjectName("motionSavedText");
    savedText->setFont(ui::interfaceFont(12, QFont::Medium));
    savedRow->addWidget(savedText);
    saved->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_toolbarItems["motionSaved"] = bar->addWidget(saved);

    addButton("undo", tr("Undo"), "arrow.uturn.backward", tr("Undo  Ctrl+Z"), [this] { m_commands->undoEdit(); })
        ->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addButton("redo", tr("Redo"), "arrow.uturn.forward", tr("Redo  Ctrl+Shift+Z"), [this] { m_commands->redoEdit(); })
        ->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addButton("save", tr("Save"), "square.and.arrow.down", tr("Save to your folder  Ctrl+S"), [this] {
        clearFocusedField();
        m_commands->runSavingCommand(AnnotationEditorCommands::SavingCommand::save);
    });
    // Shown while an upload endpoint is set (refreshMotionChrome).
    addButton("link", tr("Link"), "link", tr("Upload and copy a link  Ctrl+Shift+L"), [this] {
        clearFocusedField();
        m_commands->requestLink();
    });
    QToolButton* copy = addButton("copy", tr("Copy"), "doc.on.doc", tr("Copy the finished image  Ctrl+C"), [this] {
        clearFocusedField();
        m_commands->runSavingCommand(AnnotationEditorCommands::SavingCommand::copy);
    });
    copy->setProperty("prominent", true);
    QToolButton* exportVideo = addButton("export", tr("Export Video"), "film",
                                         tr("Render the motion to an MP4 in your folder  Ctrl+E"), [this] {
                                             clearFocusedField();
                                             if (m_motion && !m_model->previewImage().isNull()) m_motion->exportVideo();
                                         });
    exportVideo->setProperty("prominent", true);
    // In its place while a film exports: the progress ring beside "Exporting…", not pressable.
    QToolButton* exporting = addButton("exporting", QString(), nullptr, QString(), [] {});
    auto* progressRow = new QHBoxLayout(exporting);
    progressRow->setContentsMargins(8, 0, 8, 0);
    progressRow->setSpacing(6);
    m_exportRing = new ui::EditorProgressRing(13, 2, exporting);
    progressRow->addWidget(m_exportRing, 0, Qt::AlignVCenter);
    auto* exportingText = new QLabel(tr("Exporting\u2026"), exporting);
    exportingText->setObjectName("exportingText");
    progressRow->addWidget(exportingText, 0, Qt::AlignVCenter);
    exporting->setAccessibleName(tr("Exporting\u2026"));
    exporting->setFixedSize(progressRow->sizeHint().width(), 28);
    refreshMotionChrome();
}

void AnnotationEditorWindow::refreshMotionChrome() {
    const bool motion = m_mode == ScreenshotEditorMode::motion;
    for (const char* name : {"save", "copy"})
        if (QAction* item = m_toolbarItems.value(name)) item->setVisible(!motion);
    if (QAction* item = m_toolbarItems.value("link")) item->setVisible(!motion && m_commands->canUpload());
    const bool exporting = m_motion && m_motion->isExporting();
    if (QAction* item = m_toolbarItems.value("export")) item->setVisible(motion && !exporting);
    if (QAction* item = m_toolbarItems.value("exporting")) {
        item->setVisible(motion && exporting);
        item->setEnabled(false);  // the toolbar's item gives its widget its enabled state
    }
    if (QAction* item = m_toolbarItems.value("motionSaved"))
        item->setVisible(motion && m_motion && m_motion->lastSaved() && !exporting);
    if (auto* exportVideo = button("export")) exportVideo->setEnabled(!m_model->previewImage().isNull());
    if (m_motion) m_exportRing->setProgress(m_motion->exportProgress());
}

void AnnotationEditorWindow::applyPalette() {
    const QColor fill = ui::tokens::canvasBackground.resolve(this);
    const QColor text = ui::tokens::textPrimary.resolve(this);
    const QColor secondary = ui::tokens::textSecondary.resolve(this);
    const QColor accent = ui::tokens::accent.resolve(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, fill);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, fill);
    setPalette(palette);
    QColor hover = text;
    hover.setAlphaF(0.08);
    QColor rule = text;
    rule.setAlphaF(0.12);
    setStyleSheet(QStringLiteral(
                      "QToolBar#editorToolbar { background: %1; border: none; padding: 6px 10px; spacing: 6px; }"
                      "QToolBar#editorToolbar QToolButton { color: %2; border: none; border-radius: 6px; padding: 4px 8px; font-size: 13px; }"
                      "QToolBar#editorToolbar QToolButton:hover { background: %3; }"
                      "QToolBar#editorToolbar QToolButton:disabled { color: %4; }"
                      "QToolBar#editorToolbar QToolButton[prominent=\"true\"] { background: %5; color: white; font-weight: 600; padding: 4px 12px; }"
                      "QToolBar#editorToolbar QToolButton[prominent=\"true\"]:disabled { background: %6; }"
                      "QWidget#titleRule { background: %7; }"
                      // The window's menu bar on the window's own floor, as the Studio's is.
                      "QMenuBar { background: %1; color: %2; }"
                      "QMenuBar::item { background: transparent; padding: 2px 8px; }"
                      "QMenuBar::item:selected { background: %3; border-radius: 4px; }"
                      "QLabel#motionSavedText, QLabel#exportingText { color: %4; }")
                      .arg(fill.name(), text.name(), hover.name(QColor::HexArgb), secondary.name(),
                           accent.name(), QColor(accent.red(), accent.green(), accent.blue(), 110).name(QColor::HexArgb),
                           rule.name(QColor::HexArgb)));
    if (auto* libraryButton = button("library"))
        libraryButton->setIcon(ui::symbolPixmap("square.grid.2x2", QSize(13, 13), secondary, devicePixelRatioF()));
    for (const char* name : {"undo", "redo", "save", "link"}) {
        static const std::map<std::string, const char*> kSymbols{{"undo", "arrow.uturn.backward"},
                                                                {"redo", "arrow.uturn.forward"},
                                                                {"save", "square.and.arrow.down"},
                                                                {"link", "link"}};
        const bool copied = name == std::string_view("link") && m_commands->didCopyLink();
        if (auto* b = button(name)) b->setIcon(symbolIcon(copied ? kLinkCopiedSymbol : kSymbols.at(name), this));
    }
    if (auto* copy = button("copy"))
        copy->setIcon(QIcon(ui::symbolPixmap("doc.on.doc", QSize(15, 15), Qt::white, devicePixelRatioF())));
    if (auto* exportVideo = button("export"))
        exportVideo->setIcon(QIcon(ui::symbolPixmap("film", QSize(15, 15), Qt::white, devicePixelRatioF())));
    if (auto* savedIcon = findChild<QLabel*>("motionSavedIcon"))
        savedIcon->setPixmap(ui::symbolPixmap("checkmark.circle", QSize(13, 13), secondary, devicePixelRatioF()));
}

QToolButton* AnnotationEditorWindow::button(const QString& name) const {
    return findChild<QToolButton*>(name);
}

QString AnnotationEditorWindow::windowTitleText() const {
    return QString::fromStdString(editorWindowTitle(m_model->sourceURL()));
}

std::optional<std::string> AnnotationEditorWindow::detailText() const {
    return imageSizeDetail(m_model->imageSize().width(), m_model->imageSize().height());
}

void AnnotationEditorWindow::setUrl(std::optional<fs::path> url) {
    m_url = std::move(url);
    m_registration.update(m_url);
    clearFocusedField();
    if (!m_url) {
        m_model->cancelSmartRedaction();
        close();
        return;
    }
    m_model->load(*m_url);
    refreshChrome();
}

bool AnnotationEditorWindow::canSwitchMode() const {
    return !m_model->previewImage().isNull() && !m_model->isCropping() && !m_model->isCommitting() &&
           !(m_motion && m_motion->isExporting());
}

void AnnotationEditorWindow::setMode(ScreenshotEditorMode mode) {
    clearFocusedField();
    if (mode == m_mode) return;
    if (mode == ScreenshotEditorMode::motion && (!m_environment.makeMotionSession || !canSwitchMode())) {
        m_modeSwitch->setSelection("still");
        return;
    }
    m_mode = mode;
    m_layout->modeChanged(mode == ScreenshotEditorMode::motion);
    if (mode == ScreenshotEditorMode::motion) {
        if (!m_motion) {
            m_motion = m_environment.makeMotionSession();
            connect(m_motion.get(), &motion::ScreenshotMotionSession::propertyChanged, this,
                    [this](motion::MotionProperty property) {
                        switch (property) {
                        case motion::MotionProperty::isExporting:
                            refreshMotionChrome();
                            m_modeSwitch->setEnabled(canSwitchMode());
                            m_closeGuard->refreshRunningWork();
                            break;
                        case motion::MotionProperty::exportProgress:
                            refreshMotionChrome();
                            m_closeGuard->refreshRunningWork();
                            break;
                        case motion::MotionProperty::lastSaved: refreshMotionChrome(); break;
                        default: break;
                        }
                    });
        }
        // A text being typed ends with the selection: its field would stay over the film.
        m_model->clearSelection();
        m_motion->attach(*m_model);
        m_layout->showMotion(m_motion.get());
        m_modeSwitch->setSelection("motion");
    } else {
        if (m_motion) m_motion->detach();
        m_layout->showMotion(nullptr);
        m_modeSwitch->setSelection("still");
    }
    refreshMotionChrome();
    // The control that held the keyboard may have gone with the other mode's panels: the keys
    // go back to the canvas, where Space plays the film and the tools' keys work.
    m_layout->canvas()->setFocus(Qt::OtherFocusReason);
}

void AnnotationEditorWindow::setInspectorTab(ScreenshotInspectorTab tab) {
    m_tab = tab;
    m_layout->inspector()->setTab(tab);
}

void AnnotationEditorWindow::showShortcuts() {
    if (m_sheet) return;
    m_sheet = new ui::EditorShortcutsSheet("Editor Shortcuts", editorShortcutGroups(), this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

void AnnotationEditorWindow::chooseBackdropImage() {
    clearFocusedField();
    std::optional<fs::path> chosen;
    if (m_environment.chooseBackdropImage) {
        chosen = m_environment.chooseBackdropImage(this);
    } else {
        const QString file = QFileDialog::getOpenFileName(
            this, tr("Choose a Backdrop Image"), QString(),
            tr("Images (*.png *.jpg *.jpeg *.heic *.gif *.bmp *.tif *.tiff *.webp)"));
        if (!file.isEmpty()) chosen = fs::path(file.toStdString());
    }
    if (!chosen) return;
    if (m_environment.wallpapers) m_environment.wallpapers->rememberRecent(*chosen);
    AnnotationBackgroundSettings settings = m_model->backgroundSettings();
    settings.customWallpaper = AnnotationCustomWallpaper{*chosen};
    m_model->setBackgroundSettings(settings);
    settings.style = AnnotationBackgroundStyle::customWallpaper(AnnotationCustomWallpaper{*chosen});
    m_model->setBackgroundSettings(settings);
}

void AnnotationEditorWindow::clearFocusedField() {
    // A field of the inspector; a text mark typed on the canvas goes on taking the keys.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() == this && ui::isTextInput(focused) && !m_canvas->isAncestorOf(focused))
        focused->clearFocus();
}

void AnnotationEditorWindow::onModelChanged(int raw) {
    switch (static_cast<EditorProperty>(raw)) {
    case EditorProperty::revision:
        refreshEdited();
        m_commands->clearLinkCopied();
        break;
    case EditorProperty::backgroundSettings:
        // The Motion preview shows the new look at the same moment of the film.
        if (m_mode == ScreenshotEditorMode::motion && m_motion) m_motion->seek(m_motion->time());
        m_lookMemory->remember(m_model->backgroundSettings());
        refreshEdited();
        m_commands->clearLinkCopied();
        break;
    case EditorProperty::baseImageURL:
    case EditorProperty::savedSnapshot:
        refreshEdited();
        refreshChrome();
        break;
    case EditorProperty::sourceURL:
        // A save may go on with the picture's copy in the history: the Library keeps that one
        // from the Trash now.
        if (m_model->sourceURL()) m_registration.update(m_model->sourceURL());
        refreshChrome();
        break;
    case EditorProperty::imageSize:
    case EditorProperty::previewImage:
    case EditorProperty::isCropping:
    case EditorProperty::isCommitting:
    case EditorProperty::errorMessage:
    case EditorProperty::cropUndoStack:
        refreshChrome();
        break;
    default: break;
    }
}

void AnnotationEditorWindow::refreshEdited() { m_closeGuard->refreshDocumentEdited(); }

void AnnotationEditorWindow::refreshChrome() {
    const QString title = windowTitleText();
    setWindowTitle(title + QStringLiteral("[*]"));
    m_title->setTitle(title.toStdString(), detailText());
    const bool busy = m_commands->isBusy();
    const bool cropping = m_model->isCropping();
    for (const char* name : {"undo", "redo", "save", "link", "copy"}) {
        if (auto* b = button(name)) b->setEnabled(!busy && !cropping);
    }
    if (auto* link = button("link")) {
        if (m_commands->didCopyLink() != m_shownLinkCopied) {
            m_shownLinkCopied = m_commands->didCopyLink();
            if (!m_linkFade) m_linkFade = new ui::ChangeFade(link);
            m_linkFade->begin(ui::SpringCurve{0.2, 0.85, 0}, ui::editorReduceMotion());
        }
        link->setText(m_commands->isUploading() ? QString::fromStdString(ui::uploadingText(m_commands->uploadProgress()))
                      : m_commands->didCopyLink() ? tr("Link copied")
                                                  : tr("Link"));
        // While uploading the spinner is the icon.
        if (!m_commands->isUploading())
            link->setIcon(symbolIcon(m_commands->didCopyLink() ? kLinkCopiedSymbol : "link", this));
    }
    // The endpoint may be set or removed while the window is open.
    if (QAction* item = m_toolbarItems.value("link"))
        item->setVisible(m_mode == ScreenshotEditorMode::still && m_commands->canUpload());
    if (auto* copy = button("copy")) {
        copy->setText(m_commands->isSaving() ? QString() : tr("Copy"));
        copy->setToolButtonStyle(m_commands->isSaving() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
    const bool spinning = m_commands->isSaving() || m_commands->isUploading();
    if (spinning && m_spinner.state() != QAbstractAnimation::Running) m_spinner.start();
    if (!spinning && m_spinner.state() == QAbstractAnimation::Running) {
        m_spinner.stop();
        applyPalette();
    }
    m_modeSwitch->setEnabled(canSwitchMode());
    const bool committing = m_model->isCommitting();
    if (committing && m_canvas->isEnabled()) {
        // Disabling the focused canvas would pass the keys on to the next control as a Tab does,
        // and it would show its focus frame: they wait with nobody until the save is done.
        QWidget* focused = QApplication::focusWidget();
        m_canvasKeysWait = focused && (focused == m_canvas || m_canvas->isAncestorOf(focused));
        m_canvasKeysHolder = m_canvasKeysWait ? focused : nullptr;
        if (m_canvasKeysWait) focused->clearFocus();
    }
    m_canvas->setEnabled(!committing);
    // Back to where they were: the canvas, or the text mark being typed on it while it is.
    if (!committing && std::exchange(m_canvasKeysWait, false) && !focusWidget()) {
        QWidget* holder = m_canvasKeysHolder && m_canvasKeysHolder->isVisible() ? m_canvasKeysHolder.data() : m_canvas;
        holder->setFocus(Qt::OtherFocusReason);
    }
}

// A small open arc, turned by the spinner animation.
void AnnotationEditorWindow::refreshSpinner() {
    const double dpr = devicePixelRatioF();
    QPixmap arc(QSize(15, 15) * dpr);
    arc.setDevicePixelRatio(dpr);
    arc.fill(Qt::transparent);
    {
        QPainter painter(&arc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(QRectF(2, 2, 11, 11), -static_cast<int>(m_spinner.currentValue().toDouble() * 16), 270 * 16);
    }
    if (m_commands->isSaving())
        if (auto* copy = button("copy")) copy->setIcon(QIcon(arc));
    if (m_commands->isUploading()) {
        if (auto* link = button("link")) {
            QPixmap tinted = arc;
            QPainter painter(&tinted);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(tinted.rect(), ui::tokens::textPrimary.resolve(this));
            painter.end();
            link->setIcon(QIcon(tinted));
        }
    }
}

void AnnotationEditorWindow::appear() {
    if (m_onScreen) return;
    m_onScreen = true;
    // Recent pictures deleted since the store last looked leave the Image tab.
    if (m_environment.wallpapers) m_environment.wallpapers->refresh();
    ui::openEditorWindowCount().windowAppeared();
    raise();
    activateWindow();
}

void AnnotationEditorWindow::disappear() {
    if (!m_onScreen) return;
    m_onScreen = false;
    // Leaving ends the film's playback and a running export, without leaving a file.
    if (m_motion) {
        m_motion->detach();
        m_motion->cancelExport();
    }
    m_closeGuard->detach();
    m_model->reset();
    m_registration.update(std::nullopt);
    ui::openEditorWindowCount().windowDisappeared();
}

void AnnotationEditorWindow::showEvent(QShowEvent* event) {
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        // 1100 by 760 where the screen has room for it, never smaller than the content allows.
        ui::placeOpeningWindow(*this, kDefaultSize, minimumSizeHint());
    }
    QMainWindow::showEvent(event);
    appear();
}

void AnnotationEditorWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) disappear();
}

void AnnotationEditorWindow::keyPressEvent(QKeyEvent* event) {
    // Crop and Live Text take Escape in the key layers, a text mark being edited in its field;
    // selected marks are let go before Escape closes the window. A field of the inspector left
    // Escape to the window: it only ends the typing there (closeOnEscape), the marks stay.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        !m_model->engine().selectedIds().empty() && !ui::isTextInput(QApplication::focusWidget())) {
        m_model->clearSelection();
        return;
    }
    if (ui::closeOnEscape(*this, *event)) return;
    QMainWindow::keyPressEvent(event);
}

bool AnnotationEditorWindow::event(QEvent* event) {
    // A forced appearance arrives as a property of the window; a new appearance of the whole
    // program (the desktop switching between light and dark) as a new application palette.
    if (event->type() == QEvent::DynamicPropertyChange || event->type() == QEvent::ApplicationPaletteChange)
        applyPalette();
    // Coming back from the settings, where an upload endpoint may have been set or removed.
    if (event->type() == QEvent::WindowActivate) refreshChrome();
    return QMainWindow::event(event);
}

}  // namespace annotation
