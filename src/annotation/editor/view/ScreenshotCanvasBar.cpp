#include "annotation/editor/view/ScreenshotCanvasBar.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStackedLayout>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/LookPanelLogic.h"
#include "annotation/editor/ScreenshotLiveText.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AspectGlyph.h"
#include "ui/widgets/CanvasToolbar.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/EditorChrome.h"

namespace annotation {

namespace {

using Aspect = AnnotationBackgroundAspectRatio;

// The commands' springs: the canvas size and Text, Crop, Cancel and the Crop button, the crop
// shape and Reset.
constexpr double kCanvasAspectSpringResponse = 0.2;
constexpr double kTextSpringResponse = 0.2;
constexpr double kCropSpringResponse = 0.22;
constexpr double kCropShapeSpringResponse = 0.18;
constexpr double kKeyCommandSpringResponse = 0.2;
constexpr Aspect kPickerAspects[] = {Aspect::automatic, Aspect::sixteenNine, Aspect::fourThree, Aspect::square};
constexpr Aspect kSocialAspects[] = {Aspect::sixteenNine, Aspect::linkPreview, Aspect::square,
                                     Aspect::fourFive,    Aspect::nineSixteen, Aspect::productHunt};
constexpr CropAspectRatio kCropShapes[] = {CropAspectRatio::freeform,  CropAspectRatio::original,
                                           CropAspectRatio::square,    CropAspectRatio::sixteenNine,
                                           CropAspectRatio::nineSixteen, CropAspectRatio::fourThree,
                                           CropAspectRatio::threeTwo};

}  // namespace

CanvasAspectLabels canvasAspectLabels(Aspect aspect) {
    switch (aspect) {
    case Aspect::automatic: return {"Auto - fit the screenshot", "Auto", std::nullopt};
    case Aspect::square: return {"1:1  Square", "1:1", 1.0};
    case Aspect::fourThree: return {"4:3  Standard", "4:3", 4.0 / 3.0};
    case Aspect::threeTwo: return {"3:2", "3:2", 1.5};
    case Aspect::sixteenNine: return {"16:9  Widescreen", "16:9", 16.0 / 9.0};
    case Aspect::fourFive: return {"4:5  Portrait post", "4:5", 0.8};
    case Aspect::nineSixteen: return {"9:16  Story", "9:16", 0.5625};
    case Aspect::linkPreview: return {"1.91:1  Link preview", "1.91:1", 1.91};
    case Aspect::productHunt: return {"Gallery image", "Gallery", 1270.0 / 760.0};
    }
    return {"Auto - fit the screenshot", "Auto", std::nullopt};
}

// The social sizes are named for the kind of post, never after a service's product.
std::string socialTitle(Aspect aspect) {
    switch (aspect) {
    case Aspect::automatic: return "Auto - fit the screenshot";
    case Aspect::square: return "Square post  1:1";
    case Aspect::fourThree: return "4:3  Standard";
    case Aspect::threeTwo: return "3:2";
    case Aspect::sixteenNine: return "Wide post, video thumbnail  16:9";
    case Aspect::fourFive: return "Portrait post  4:5";
    case Aspect::nineSixteen: return "Story, short video  9:16";
    case Aspect::linkPreview: return "Link preview  1.91:1";
    case Aspect::productHunt: return "Gallery image  1270\u00D7760";
    }
    return "Auto - fit the screenshot";
}

std::string cropShapeLabel(CropAspectRatio aspect) { return std::string(cropAspectTitle(aspect)); }

AnnotationBackgroundStyle defaultBackdropStyle() {
    if (auto style = BundledWallpapers::defaultWallpaper().backgroundStyle()) return *style;
    return AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets().front());
}

Aspect shownCanvasAspect(const AnnotationBackgroundSettings& look) {
    return look.needsBackdropScene() ? look.aspectRatio : Aspect::automatic;
}

AnnotationBackgroundSettings lookWithCanvasAspect(AnnotationBackgroundSettings look, Aspect aspect) {
    look.aspectRatio = aspect;
    if (aspect != Aspect::automatic && !look.needsBackdropScene()) look.style = defaultBackdropStyle();
    return look;
}

ScreenshotCanvasBar::ScreenshotCanvasBar(AnnotationEditorModel& model, std::function<void()> onEditorAction,
                                         QWidget* parent)
    : QWidget(parent), m_model(model), m_onEditorAction(std::move(onEditorAction)) {
    setObjectName("screenshotCanvasBar");
    auto* pages = new QStackedLayout(this);
    pages->setContentsMargins(0, 0, 0, 0);

    m_normal = new ui::CanvasToolbar(this);
    m_size = new ui::CanvasToolbarMenuLabel(
        "Auto",
        [this](QPainter& p, const QRectF& rect) {
            ui::paintAspectGlyph(p, rect, m_glyphRatio, ui::tokens::textPrimary.resolve(this));
        },
        m_normal);
    m_size->setToolTip(QStringLiteral("Canvas size"));
    m_sizeMenu = new QMenu(m_size);
    m_size->setMenu(m_sizeMenu);
    m_normal->addItem(m_size);
    m_normal->addItem(new ui::CanvasToolbarDivider(m_normal));
    m_crop = new ui::CanvasToolbarButton("Crop", "crop", m_normal);
    m_crop->setToolTip(QStringLiteral("Crop the screenshot  C"));
    connect(m_crop, &QAbstractButton::clicked, this, [this] {
        command(kCropSpringResponse, [this] {
            if (m_model.isCropping())
                m_model.cancelCrop();
            else
                m_model.beginCrop();
        });
    });
    m_normal->addItem(m_crop);
    m_text = new ui::CanvasToolbarButton("Text", "text.viewfinder", m_normal);
    connect(m_text, &QAbstractButton::clicked, this, [this] {
        command(kTextSpringResponse, [this] {
            if (m_model.liveText().isActive())
                m_model.liveText().reset();
            else
                m_model.startLiveText();
        });
    });
    m_normal->addItem(m_text);
    pages->addWidget(m_normal);

    m_cropping = new ui::CanvasToolbar(this);
    m_shape = new ui::CanvasToolbarMenuLabel(
        "Freeform",
        [this](QPainter& p, const QRectF& rect) {
            ui::paintSymbol(p, "aspectratio", rect.adjusted(1, 0, -1, 0), ui::tokens::textPrimary.resolve(this),
                            ui::kSymbolSemibold);
        },
        m_cropping);
    m_shape->setToolTip(QStringLiteral("Crop shape"));
    m_shapeMenu = new QMenu(m_shape);
    m_shape->setMenu(m_shapeMenu);
    m_cropping->addItem(m_shape);
    m_reset = new ui::CanvasToolbarButton("Reset", "arrow.counterclockwise", m_cropping);
    m_reset->setToolTip(QStringLiteral("Select the whole image again"));
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        command(kCropShapeSpringResponse, [this] { m_model.resetCropRect(); });
    });
    m_cropping->addItem(m_reset);
    m_cropping->addItem(new ui::CanvasToolbarDivider(m_cropping));
    m_cancel = new ui::CanvasToolbarButton("Cancel", "xmark", m_cropping);
    m_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        command(kCropSpringResponse, [this] { m_model.cancelCrop(); });
    });
    m_cropping->addItem(m_cancel);
    auto* applyHolder = new QWidget(m_cropping);
    auto* applyRow = new QHBoxLayout(applyHolder);
    applyRow->setContentsMargins(2, 0, 2, 0);
    m_apply = new ui::CanvasToolbarPrimaryButton("Crop", applyHolder);
    m_apply->setShortcut(QKeySequence(Qt::Key_Return));
    connect(m_apply, &QAbstractButton::clicked, this, [this] {
        command(kCropSpringResponse, [this] { m_model.applyCrop(); });
    });
    applyRow->addWidget(m_apply);
    m_cropping->addItem(applyHolder);
    pages->addWidget(m_cropping);
    // Over the place that holds the bar where there is one: the bar changes width with its
    // page and stays centred there, so the old page's picture stays where it was drawn.
    m_pageFade = new ui::ChangeFade(parent ? parent : this);
    buildMenus();

    connect(&m_model, &AnnotationEditorModel::propertyChanged, this, [this](EditorProperty property) {
        switch (property) {
        case EditorProperty::isCropping:
        case EditorProperty::isCommitting:
        case EditorProperty::backgroundSettings:
        case EditorProperty::cropAspect: refresh(); break;
        default: break;
        }
    });
    connect(&m_model.liveText(), &ScreenshotLiveText::isActiveChanged, this, &ScreenshotCanvasBar::refresh);
    refresh();
}

QSize ScreenshotCanvasBar::sizeHint() const {
    return showsCropCommands() ? m_cropping->sizeHint() : m_normal->sizeHint();
}

bool ScreenshotCanvasBar::showsCropCommands() const { return m_model.isCropping(); }

void ScreenshotCanvasBar::command(double response, const std::function<void()>& change) {
    if (m_onEditorAction) m_onEditorAction();
    m_commandResponse = response;
    change();
    m_commandResponse.reset();
}

void ScreenshotCanvasBar::runKeyCommand(const std::function<void()>& change) {
    command(kKeyCommandSpringResponse, change);
}

void ScreenshotCanvasBar::chooseCanvasAspect(Aspect aspect) {
    if (aspect == shownCanvasAspect(m_model.backgroundSettings())) return;
    // The card moves to its new canvas on the command's spring (at once under reduce motion).
    command(kCanvasAspectSpringResponse, [&] {
        m_model.setBackgroundSettings(lookWithCanvasAspect(m_model.backgroundSettings(), aspect),
                                      panelSpring(kCanvasAspectSpringResponse, ui::editorReduceMotion()));
    });
}

void ScreenshotCanvasBar::chooseCropAspect(CropAspectRatio aspect) {
    // The crop frame moves to its new shape on the canvas's own spring of the same response.
    command(kCropShapeSpringResponse, [&] { m_model.setCropAspect(aspect); });
}

void ScreenshotCanvasBar::refresh() {
    const bool cropping = m_model.isCropping();
    auto* pages = static_cast<QStackedLayout*>(layout());
    QWidget* page = cropping ? m_cropping : m_normal;
    if (pages->currentWidget() != page && m_commandResponse)
        m_pageFade->begin(ui::SpringCurve{*m_commandResponse, 0.85, 0}, ui::editorReduceMotion());
    pages->setCurrentWidget(page);
    setEnabled(!m_model.isCommitting());

    const CanvasAspectLabels labels = canvasAspectLabels(shownCanvasAspect(m_model.backgroundSettings()));
    m_glyphRatio = labels.glyphRatio;
    m_size->setText(QString::fromStdString(labels.barTitle));
    m_size->updateGeometry();
    const bool reading = m_model.liveText().isActive();
    m_text->setActive(reading);
    m_text->setToolTip(reading ? QStringLiteral("Back to marking up  Esc")
                               : QStringLiteral("Select and copy the text in the screenshot"));
    m_shape->setText(QString::fromStdString(cropShapeLabel(m_model.cropAspect())));
    m_shape->updateGeometry();
    refreshMenus();
    updateGeometry();
    update();
}

void ScreenshotCanvasBar::buildMenus() {
    auto* picker = new QActionGroup(m_sizeMenu);
    for (Aspect aspect : kPickerAspects) {
        QAction* row = m_sizeMenu->addAction(QString::fromStdString(canvasAspectLabels(aspect).menuRow));
        row->setCheckable(true);
        row->setActionGroup(picker);
        row->setData(static_cast<int>(aspect));
        connect(row, &QAction::triggered, this, [this, aspect] { chooseCanvasAspect(aspect); });
        m_sizeRows.push_back(row);
    }
    m_sizeMenu->addSection(QStringLiteral("Social"));
    for (Aspect aspect : kSocialAspects) {
        QAction* row = m_sizeMenu->addAction(QString::fromStdString(socialTitle(aspect)));
        connect(row, &QAction::triggered, this, [this, aspect] { chooseCanvasAspect(aspect); });
    }
    auto* shapes = new QActionGroup(m_shapeMenu);
    for (CropAspectRatio aspect : kCropShapes) {
        QAction* row = m_shapeMenu->addAction(QString::fromStdString(cropShapeLabel(aspect)));
        row->setCheckable(true);
        row->setActionGroup(shapes);
        row->setData(static_cast<int>(aspect));
        connect(row, &QAction::triggered, this, [this, aspect] { chooseCropAspect(aspect); });
        m_shapeRows.push_back(row);
    }
}

void ScreenshotCanvasBar::refreshMenus() {
    const Aspect shown = shownCanvasAspect(m_model.backgroundSettings());
    for (QAction* row : m_sizeRows) row->setChecked(row->data().toInt() == static_cast<int>(shown));
    for (QAction* row : m_shapeRows) row->setChecked(row->data().toInt() == static_cast<int>(m_model.cropAspect()));
}

}  // namespace annotation
