#include "studio/view/RecordingStudioWindow.h"

// The Studio window's header (breadcrumb, title, rename, share and export) and its canvas bar
// (aspect, crop shape, background and size).

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "studio/model/RecordingStudioModel.h"
#include "studio/render/ExportFraming.h"
#include "studio/view/StudioCapsuleButton.h"
#include "studio/view/StudioExportEstimate.h"
#include "studio/view/StudioProgressPills.h"
#include "studio/view/StudioWindowChrome.h"
#include "studio/view/StudioWindowTexts.h"
#include "ui/DesignTokens.h"
#include "ui/MonospacedDigits.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AspectGlyph.h"
#include "ui/widgets/CanvasToolbar.h"
#include "ui/widgets/EditorControls.h"

namespace studio {

namespace {

using annotation::CropAspectRatio;
using window_chrome::label;
using window_chrome::setTextColor;

// A tool button that opens its menu without the style's small menu arrow: its symbol says it
// has one.
class PlainMenuButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.features &= ~QStyleOptionToolButton::HasMenu;
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

// A plain text-and-symbol header button.
QToolButton* headerButton(const QString& title, const std::string& symbol, const QColor& color, QWidget* parent) {
    auto* button = new PlainMenuButton(parent);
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

// Entering, leaving and applying the crop cross over on a spring; a refitted crop rectangle
// moves on a quicker one.
constexpr ui::SpringCurve kCropSpring{0.22, 0.85, 0};
constexpr ui::SpringCurve kCropShapeSpring{0.18, 0.85, 0};

constexpr CropAspectRatio kCropShapes[] = {CropAspectRatio::freeform,   CropAspectRatio::original,
                                           CropAspectRatio::square,     CropAspectRatio::sixteenNine,
                                           CropAspectRatio::nineSixteen, CropAspectRatio::fourThree,
                                           CropAspectRatio::threeTwo};

}  // namespace

// --- Header ----------------------------------------------------------------------------------

bool RecordingStudioWindow::moveExportPill() {
    const auto& state = m_model->exportState();
    if (state.kind != RecordingStudioExportState::Kind::exporting || !m_exportPill) return false;
    m_exportPill->setProgress(state.progress);
    return true;
}

bool RecordingStudioWindow::moveSharePill() {
    const auto& share = m_model->shareState();
    using Kind = RecordingStudioShareState::Kind;
    if ((share.kind != Kind::rendering && share.kind != Kind::uploading) || !m_sharePill) return false;
    if (share.kind == Kind::rendering) {
        m_sharePill->setProgress("Rendering", share.progress);
    } else {
        const auto& item = m_model->shareItemID();
        const auto uploaded = item && m_environment.uploadProgress ? m_environment.uploadProgress(*item) : std::nullopt;
        m_sharePill->setProgress("Uploading", uploaded.value_or(0));
    }
    return true;
}

namespace {

// A failure in the header: the orange title whose help is the message, then "Try Again" on a
// capsule of the primary colour at 0.08 (deeper under the pointer), its words at 12.5 medium.
// Without `retry` (nothing can be tried again) the title stands alone.
void addFailureControls(QHBoxLayout* row, const QString& title, const std::string& message,
                        std::function<void()> retry, QWidget* parent) {
    auto* failed = headerButton(title, "exclamationmark.triangle.fill", QColor(255, 149, 0), parent);
    failed->setObjectName("failureLabel");
    failed->setToolTip(QString::fromStdString(message));
    row->addWidget(failed);
    if (!retry) return;
    row->addSpacing(6);
    auto* again = new QPushButton("Try Again", parent);
    again->setObjectName("tryAgainButton");
    again->setFont(ui::interfaceFont(12.5, QFont::Medium));
    again->setFixedHeight(32);
    again->setCursor(Qt::PointingHandCursor);
    const QColor primary = ui::tokens::textPrimary.resolve(parent);
    again->setStyleSheet(QString("QPushButton { border: none; border-radius: 16px; padding: 0 12px; color: %1;"
                                 " background: %2; }"
                                 "QPushButton:hover { background: %3; }"
                                 "QPushButton:pressed { background: %4; }")
                             .arg(primary.name(QColor::HexArgb), ui::alpha(primary, 0.08).name(QColor::HexArgb),
                                  ui::alpha(primary, 0.12).name(QColor::HexArgb),
                                  ui::alpha(primary, 0.16).name(QColor::HexArgb)));
    QObject::connect(again, &QPushButton::clicked, parent, std::move(retry));
    row->addWidget(again);
}

}  // namespace

void RecordingStudioWindow::rebuildHeader() {
    // A running export's or share's pill stays the same widget, so a click on its cross that
    // straddles the rebuild still lands.
    while (auto* item = m_headerRow->takeAt(0)) {
        if (auto* widget = item->widget(); widget && widget != m_exportPill && widget != m_sharePill) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    RecordingStudioModel& model = *m_model;
    const QColor secondary = ui::tokens::textSecondary.resolve(this);
    const QColor primary = ui::tokens::textPrimary.resolve(this);

    auto* library = new ui::EditorIconButton("square.grid.2x2", "Library", m_header);
    library->setObjectName("libraryButton");
    library->setFixedSize(26, 26);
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
        // A faint rounded plate behind the name while the pointer is over it or the rename
        // popover is open.
        const auto* popover = findChild<QDialog*>("renamePopover");
        const bool renaming = popover && popover->isVisible();
        const QString plate = ui::alpha(primary, 0.06).name(QColor::HexArgb);
        title->setStyleSheet(QString("QPushButton { border: none; border-radius: 7px; padding: 2px 10px; color: %1;"
                                     " background: %2; }"
                                     "QPushButton:hover { background: %3; }")
                                 .arg(primary.name(QColor::HexArgb), renaming ? plate : QStringLiteral("transparent"),
                                      plate));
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

    // With the recording's folder gone only a running export's pill, or how the last export
    // ended, is left beside the way to the Library; the page under the header offers Close.
    const bool gone = model.isSessionFolderGone();
    if (!gone) addEditingControls();
    addExportControls(gone);
}

// Ctrl+Z and Ctrl+Shift+Z belong to the window, not to the header's buttons: a button's key
// clicks it a moment later, and two quick presses made one click, or none where the header was
// rebuilt in between (the step itself, a save, an export ending).
void RecordingStudioWindow::addUndoShortcuts() {
    const auto shortcut = [this](const QKeySequence& keys, const char* name, void (RecordingStudioModel::*step)()) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, step] {
            if (!m_model->isSessionFolderGone()) (m_model.get()->*step)();
        });
        addAction(action);
    };
    shortcut(QKeySequence::Undo, "undoAction", &RecordingStudioModel::undo);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "redoAction", &RecordingStudioModel::redo);
}

void RecordingStudioWindow::addEditingControls() {
    RecordingStudioModel& model = *m_model;
    const QColor secondary = ui::tokens::textSecondary.resolve(this);
    const QColor accent = ui::tokens::accent.resolve(this);

    // Undo, Redo and the More menu.
    auto* undo = new ui::EditorIconButton("arrow.uturn.backward", "Undo  Ctrl+Z", m_header);
    undo->setObjectName("undoButton");
    undo->setEnabled(model.editUndoManager().canUndo());
    connect(undo, &QAbstractButton::clicked, this, [&model] { model.undo(); });
    m_headerRow->addWidget(undo);
    auto* redo = new ui::EditorIconButton("arrow.uturn.forward", "Redo  Shift+Ctrl+Z", m_header);
    redo->setObjectName("redoButton");
    redo->setEnabled(model.editUndoManager().canRedo());
    connect(redo, &QAbstractButton::clicked, this, [&model] { model.redo(); });
    m_headerRow->addWidget(redo);
    // The toolbar shows the label's symbol; its title names it to assistive technology.
    auto* more = headerButton({}, "ellipsis", secondary, m_header);
    more->setObjectName("moreMenu");
    more->setAccessibleName("More");
    more->setToolTip("Look, Settings and the settings panel");
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    const QColor menuInk = ui::tokens::textPrimary.resolve(this);
    const auto item = [&](const char* title, const char* symbol) {
        return menu->addAction(QIcon(ui::symbolPixmap(symbol, QSize(14, 14), menuInk, devicePixelRatioF())),
                               QString::fromUtf8(title));
    };
    // The preview takes a look applied from here with a crossfade on the look's spring.
    const auto applyLook = [this](const std::function<void(RecordingStudioModel&)>& apply) {
        fadePreview(ui::SpringCurve{0.2, 0.85, 0});
        apply(*m_model);
    };
    menu->addSection("Look");
    if (model.isDefaultLook()) {
        item("Your Default Look", "checkmark.seal.fill")->setEnabled(false);
    } else {
        auto* make = item("Make This My Default Look", "checkmark.seal");
        make->setEnabled(model.isLoaded());
        connect(make, &QAction::triggered, this,
                [applyLook] { applyLook([](RecordingStudioModel& m) { m.makeCurrentLookDefault(); }); });
    }
    if (model.canUseDefaultLook()) {
        connect(item("Use My Default Look", "arrow.uturn.backward"), &QAction::triggered, this,
                [applyLook] { applyLook([](RecordingStudioModel& m) { m.useDefaultLook(); }); });
    }
    menu->addSeparator();
    auto* panel = item(m_isSidebarPresented ? "Hide Settings Panel" : "Show Settings Panel", "sidebar.right");
    panel->setObjectName("settingsPanelAction");
    connect(panel, &QAction::triggered, this, [this] { setSidebarPresented(!m_isSidebarPresented); });
    auto* settings = item("Kestrel Capture Settings\u2026", "gearshape");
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
    const auto shareAgain = [this] {
        const bool social = m_environment.defaultSocialEnabled ? m_environment.defaultSocialEnabled() : true;
        m_model->share(m_model->title(), social);
    };
    bool showsSharePill = false;
    if (m_environment.isCloudConfigured && m_environment.isCloudConfigured()) {
        const auto& share = model.shareState();
        using Kind = RecordingStudioShareState::Kind;
        if (share.kind == Kind::rendering || share.kind == Kind::uploading) {
            if (!m_sharePill) m_sharePill = new SharePill("Rendering", 0, [&model] { model.cancelShare(); }, m_header);
            moveSharePill();
            m_headerRow->addWidget(m_sharePill);
            showsSharePill = true;
        } else if (share.kind == Kind::finished) {
            auto* copied = headerButton("Link Copied", "checkmark.circle.fill", accent, m_header);
            copied->setObjectName("linkCopiedButton");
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
            auto* again = headerButton({}, "link", secondary, m_header);
            again->setObjectName("shareAgainButton");
            again->setToolTip("Share again");
            again->setAccessibleName("Share again");
            connect(again, &QToolButton::clicked, this, shareAgain);
            m_headerRow->addWidget(again);
        } else if (share.kind == Kind::failed) {
            addFailureControls(m_headerRow, "Couldn't Share", share.text, shareAgain, m_header);
        } else {
            if (share.kind == Kind::cancelled) {
                // Said where the share showed, so that it doesn't vanish without a word.
                auto* cancelled = new QLabel("Upload cancelled", m_header);
                cancelled->setObjectName("shareCancelledLabel");
                cancelled->setFont(ui::interfaceFont(12.5, QFont::Medium));
                QPalette palette = cancelled->palette();
                palette.setColor(QPalette::WindowText, secondary);
                cancelled->setPalette(palette);
                m_headerRow->addWidget(cancelled);
                m_headerRow->addSpacing(4);
            }
            auto* shareButton = headerButton("Share", "link", secondary, m_header);
            shareButton->setObjectName("shareButton");
            shareButton->setToolTip("Upload the video and copy its link");
            shareButton->setEnabled(model.canStartShare());
            connect(shareButton, &QToolButton::clicked, this, shareAgain);
            m_headerRow->addWidget(shareButton);
        }
    }
    if (!showsSharePill && m_sharePill) {
        m_sharePill->hide();
        m_sharePill->deleteLater();
        m_sharePill = nullptr;
    }
    m_headerRow->addSpacing(4);
}

void RecordingStudioWindow::addExportControls(bool folderGone) {
    RecordingStudioModel& model = *m_model;
    const QColor secondary = ui::tokens::textSecondary.resolve(this);
    const QColor accent = ui::tokens::accent.resolve(this);
    if (folderGone && m_sharePill) {
        m_sharePill->hide();
        m_sharePill->deleteLater();
        m_sharePill = nullptr;
    }

    // Export.
    const auto& exportState = model.exportState();
    using ExportKind = RecordingStudioExportState::Kind;
    auto exportButton = [&] {
        auto* button = new StudioCapsuleButton({.symbol = "square.and.arrow.up",
                                                .symbolSize = 14,
                                                .font = ui::interfaceFont(13, QFont::DemiBold),
                                                .padding = 14,
                                                .spacing = 6,
                                                .pressedScale = 0.95,
                                                .height = 32,
                                                .ink = QColor(Qt::white),
                                                .fill = accent,
                                                .disabledOpacity = 0.5},
                                               m_header);
        button->setText("Export");
        button->setObjectName("exportButton");
        button->setToolTip("Export the finished video");
        const auto shareKind = model.shareState().kind;
        const bool enabled = model.isLoaded() && shareKind != RecordingStudioShareState::Kind::rendering &&
                             shareKind != RecordingStudioShareState::Kind::uploading;
        button->setEnabled(enabled);
        connect(button, &QPushButton::clicked, this, [this] {
            if (m_model->isLoaded()) requestExport();
        });
        return button;
    };
    if (exportState.kind == ExportKind::exporting) {
        if (!m_exportPill) m_exportPill = new ExportProgressPill(0, [&model] { model.cancelExport(); }, m_header);
        moveExportPill();
        m_headerRow->addWidget(m_exportPill);
    } else if (m_exportPill) {
        m_exportPill->hide();
        m_exportPill->deleteLater();
        m_exportPill = nullptr;
    }
    if (exportState.kind == ExportKind::finished) {
        auto* exported = headerButton("Exported", "checkmark.circle.fill", QColor::fromRgbF(0.2, 0.72, 0.42), m_header);
        exported->setObjectName("exportedButton");
        exported->setFont(ui::interfaceFont(12.5, QFont::Medium));
        setTextColor(exported, secondary);
        exported->setToolTip(QString::fromStdString(exportedFileHelp(exportState.url)));
        connect(exported, &QToolButton::clicked, this, [this, file = exportState.url] {
            if (m_environment.revealFile) m_environment.revealFile(file);
        });
        m_headerRow->addWidget(exported);
        if (!folderGone) m_headerRow->addWidget(exportButton());
    } else if (exportState.kind == ExportKind::failed) {
        std::function<void()> retry;
        if (!folderGone) retry = [this] { requestExport(); };
        addFailureControls(m_headerRow, "Couldn't Export", exportState.message, std::move(retry), m_header);
    } else if (exportState.kind == ExportKind::idle && !folderGone) {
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
    const QColor accent = ui::tokens::accent.resolve(this);
    rename->setStyleSheet(
        QString("QPushButton { background: %1; color: white; border: none; border-radius: 6px; padding: 4px 12px; }")
            .arg(accent.name()));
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
    // The title keeps its plate while the popover is open.
    connect(popover, &QDialog::finished, this, [this] { rebuildHeader(); });
    popover->show();
    rebuildHeader();
    field->setFocus();
    field->selectAll();
}

// --- Canvas bar ------------------------------------------------------------------------------

void RecordingStudioWindow::refreshCropButton() {
    if (!m_cropButton) return;
    m_cropButton->setEnabled(m_model->isLoaded() && m_model->exportState().kind != RecordingStudioExportState::Kind::exporting);
}

// The size of the movie an export with the recording's export settings writes: the sheet's
// figure for them, so the bar and the file never differ.
void RecordingStudioWindow::refreshPixelSize() {
    if (!m_pixelSize) return;
    // The movie the settings write rather than the recording's own size: every size shown is
    // the size an export writes.
    const auto pixels = StudioExportSheetRules::outputPixelSize(StudioExportFormat::mov, m_model->exportSettings(), {},
                                                                m_model->canvasSize());
    m_pixelSize->setText(pixels ? QString::fromStdString(StudioExportSheetRules::sizeText(*pixels)) : QString());
}

void RecordingStudioWindow::rebuildCanvasBar() {
    m_cropButton = nullptr;
    m_pixelSize = nullptr;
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
            connect(action, &QAction::triggered, this, [this, aspect] {
                m_canvas->cropOverlay()->moveToNextCrop(kCropShapeSpring);
                m_model->setVideoCropAspect(aspect);
            });
        }
        shapeMenu->setMenu(menu);
        m_canvasBarRow->addWidget(shapeMenu);
        auto* reset = new ui::CanvasToolbarButton("Reset", "arrow.counterclockwise", m_canvasBar);
        reset->setToolTip("Select the whole video again");
        connect(reset, &QAbstractButton::clicked, this, [this] {
            m_canvas->cropOverlay()->moveToNextCrop(kCropShapeSpring);
            m_model->resetVideoCrop();
        });
        m_canvasBarRow->addWidget(reset);
        m_canvasBarRow->addWidget(new ui::CanvasToolbarDivider(m_canvasBar));
        auto* cancel = new ui::CanvasToolbarButton("Cancel", "xmark", m_canvasBar);
        cancel->setObjectName("cropCancel");
        connect(cancel, &QAbstractButton::clicked, this, [this] {
            fadePreview(kCropSpring);
            m_model->cancelVideoCrop();
        });
        m_canvasBarRow->addWidget(cancel);
        auto* apply = new ui::CanvasToolbarPrimaryButton("Crop", m_canvasBar);
        apply->setObjectName("cropApply");
        connect(apply, &QAbstractButton::clicked, this, [this] {
            fadePreview(kCropSpring);
            m_model->applyVideoCrop();
        });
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
    connect(cropButton, &QAbstractButton::clicked, this, [this] {
        fadePreview(kCropSpring);
        m_model->beginVideoCrop();
    });
    m_canvasBarRow->addWidget(cropButton);
    m_cropButton = cropButton;
    refreshCropButton();
    m_canvasBarRow->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (model.isLoaded() && preset == ExportAspectPreset::original) {
        const QColor ink = ui::tokens::textSecondary.resolve(this);
        auto* sized = new QWidget(m_canvasBar);
        auto* row = new QHBoxLayout(sized);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        auto* symbol = new QLabel(sized);
        symbol->setObjectName("pixelSizeSymbol");
        symbol->setPixmap(ui::symbolPixmap("rectangle.dashed", QSize(13, 13), ink, devicePixelRatioF()));
        row->addWidget(symbol);
        auto* pixels = label(QString(), 12, QFont::Medium, ink, sized);
        pixels->setFont(ui::monospacedDigits(pixels->font()));
        pixels->setObjectName("pixelSize");
        row->addWidget(pixels);
        m_pixelSize = pixels;
        refreshPixelSize();
        m_canvasBarRow->addWidget(sized);
        m_canvasBarRow->addSpacing(9);
    }
}

}  // namespace studio
