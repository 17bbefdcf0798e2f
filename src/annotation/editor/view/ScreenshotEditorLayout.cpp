#include "annotation/editor/view/ScreenshotEditorLayout.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/ScreenshotLiveText.h"
#include "annotation/editor/look/AnnotationSceneLayers.h"
#include "annotation/editor/view/AnnotationLoadFailureView.h"
#include "annotation/editor/view/AnnotationZoomControl.h"
#include "annotation/editor/view/CanvasDotGrid.h"
#include "annotation/editor/view/LiveTextBar.h"
#include "annotation/editor/view/LiveTextOverlay.h"
#include "annotation/editor/view/MotionCanvasBar.h"
#include "annotation/editor/view/MotionExportCard.h"
#include "annotation/editor/view/MotionInspector.h"
#include "annotation/editor/view/ScreenshotCanvasBar.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AppearTransition.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/EditorSpinner.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/StudioSurfaces.h"

namespace annotation {

namespace {

constexpr double kCardRadius = 22;
// The loading card's fade as it goes: the system's default ease.
constexpr ui::EaseCurve kLoadingFade{ui::EaseCurve::Kind::easeInOut, 0.35};

// The picture the Motion pages show (the shot rows and the aim pad), at most 640 wide: the
// still the film is made of: the picture as it will be saved (its covers in its pixels) with
// its marks drawn in, so what a cover hides on the canvas and in the film stays hidden there
// too.
QImage motionPagePicture(const AnnotationEditorModel& model) {
    QImage picture = model.coveredPreviewImage();
    if (picture.isNull()) return picture;
    if (picture.width() > 640) picture = picture.scaledToWidth(640, Qt::SmoothTransformation);
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const AnnoDocument::Snapshot marks = model.engine().document().snapshot();
    QPainter painter(&picture);
    drawPictureAnnotations(marks.shapes, marks.bindings, painter, model.imageSize(),
                           QRectF(QPointF(0, 0), QSizeF(picture.size())), std::nullopt, 1);
    return picture;
}

// The canvas column's card: the panel fill at 0.55 (opaque in the light appearance) and the dots.
class CanvasColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF card(rect());
        ui::paintStudioCardBackground(p, card, kCardRadius, 0.55, this);
        QPainterPath clip;
        clip.addRoundedRect(card, kCardRadius, kCardRadius);
        p.setClipPath(clip);
        paintDotGrid(p, size(), 20, this);
    }
};

// The floor over the four corners outside the column's rounded card, above everything in the
// column: the bar, the canvas and every overlay end at the card's rounded edge, drawn smooth
// (a widget mask would cut them stepped). Takes no pointer input.
class ColumnCorners : public QWidget {
public:
    explicit ColumnCorners(QWidget* column) : QWidget(column) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The rectangle and the card in one path, filled odd-even: the corners alone.
        QPainterPath corners;
        corners.addRect(QRectF(rect()));
        corners.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
        p.fillPath(corners, ui::tokens::canvasBackground.resolve(this));  // the floor's colour
    }
};

// A small card on the kit's raised surface, drawn in a rounded rectangle or a capsule.
class SurfaceCard : public QWidget {
public:
    SurfaceCard(double radius, double shadowRadius, QWidget* parent)
        : QWidget(parent), m_radius(radius), m_shadow(shadowRadius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF body = QRectF(rect()).adjusted(m_shadow, m_shadow, -m_shadow, -m_shadow);
        const double radius = m_radius < 0 ? body.height() / 2 : m_radius;
        ui::paintEditorSurface(p, body, radius, m_shadow, this);
    }

private:
    double m_radius;  // negative: a capsule
    double m_shadow;
};

// The floor colour at some opacity over everything below it; takes no pointer input.
class FloorVeil : public QWidget {
public:
    FloorVeil(double opacity, QWidget* parent) : QWidget(parent), m_opacity(opacity) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ui::alpha(ui::tokens::canvasBackground.resolve(this), m_opacity));
    }

private:
    double m_opacity;
};

// Black over the whole canvas column while a film exports (lighter in the light appearance),
// with the export card at its centre; the two fade in and out together. It takes the pointer
// while it shows, so nothing under it can be used.
class ExportVeil : public QWidget {
public:
    explicit ExportVeil(QWidget* parent)
        : QWidget(parent),
          m_fade(new QGraphicsOpacityEffect(this)),
          m_opacity(new ui::MotionAnimation([this](double value) { m_fade->setOpacity(value); }, 0, this)) {
        m_fade->setOpacity(0);
        setGraphicsEffect(m_fade);
        hide();
        connect(m_opacity, &ui::MotionAnimation::finished, this, [this] {
            if (m_opacity->target() == 0) hide();
        });
    }

    void setShown(bool shown) {
        if (shown == m_shown) return;
        m_shown = shown;
        setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
        if (shown) {
            show();
            raise();
        }
        m_opacity->animateTo(shown ? 1 : 0, ui::EaseCurve{ui::EaseCurve::Kind::easeOut, 0.2}, ui::editorReduceMotion());
        if (!shown && !m_opacity->isMoving()) hide();
    }
    bool isShown() const { return m_shown; }
    ui::MotionAnimation* fade() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * (ui::isDark(this) ? 0.35 : 0.12))));
    }

private:
    QGraphicsOpacityEffect* m_fade;
    ui::MotionAnimation* m_opacity;
    bool m_shown = false;
};

// The zoom control and the shortcuts button side by side, their surfaces 8 apart. Each capsule
// keeps room for its shadow around its surface, so the two widgets overlap by that room, which a
// box layout can't do (it reads a negative spacing as the style's own). The first stays on top.
class CapsuleRow : public QWidget {
public:
    CapsuleRow(QWidget* first, QWidget* second, QWidget* parent)
        : QWidget(parent), m_first(first), m_second(second) {
        first->setParent(this);
        second->setParent(this);
        first->raise();
        arrange();
    }
    static constexpr int kSurfaceGap = 8;
    QSize sizeHint() const override {
        const QSize a = m_first->sizeHint(), b = m_second->sizeHint();
        return {a.width() + kOverlapGap + b.width(), std::max(a.height(), b.height())};
    }

protected:
    bool event(QEvent* event) override {
        // A child's size changed (the percentage grew a digit).
        if (event->type() == QEvent::LayoutRequest) {
            arrange();
            updateGeometry();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent*) override { arrange(); }

private:
    static constexpr int kOverlapGap = kSurfaceGap - 2 * ui::EditorCapsule::kShadowRoom;
    void arrange() {
        const QSize a = m_first->sizeHint(), b = m_second->sizeHint();
        m_first->setGeometry(0, 0, a.width(), a.height());
        m_second->setGeometry(a.width() + kOverlapGap, 0, b.width(), b.height());
    }
    QWidget* m_first;
    QWidget* m_second;
};

// Places `widget` at its size hint with its bottom edge `bottom` up from the area's bottom;
// `anchor` says where across.
void place(QWidget* widget, const QWidget* area, Qt::Alignment anchor, int inset, int bottom, int shadowBelow,
           int shadowSide) {
    const QSize size = widget->sizeHint().expandedTo(widget->minimumSizeHint());
    int x = (area->width() - size.width()) / 2;
    if (anchor & Qt::AlignLeft) x = inset - shadowSide;
    if (anchor & Qt::AlignRight) x = area->width() - inset - size.width() + shadowSide;
    const int y = area->height() - bottom - size.height() + shadowBelow;
    widget->setGeometry(x, y, size.width(), size.height());
}

}  // namespace

bool editorHasImage(const AnnotationEditorModel& model) {
    return !model.previewImage().isNull() && !model.imageSize().isNull() &&
           (model.imageSize().width() != 0 || model.imageSize().height() != 0);
}

EditorCanvasContent editorCanvasContent(const AnnotationEditorModel& model) {
    if (editorHasImage(model)) return EditorCanvasContent::canvas;
    if (model.errorMessage()) return EditorCanvasContent::failure;
    return EditorCanvasContent::loading;
}

ScreenshotEditorLayout::ScreenshotEditorLayout(AnnotationEditorModel& model, AnnotationCanvasServices canvasServices,
                                               ScreenshotInspectorTab tab, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_model(model), m_hooks(std::move(hooks)) {
    setObjectName("screenshotEditorLayout");
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(10, 10, 0, 10);
    root->setSpacing(0);

    m_column = new CanvasColumn(this);
    ui::castStudioCardShadow(m_column, kCardRadius);
    m_column->setObjectName("canvasColumn");
    m_column->setMinimumSize(540, 560);
    auto* columnStack = new QVBoxLayout(m_column);
    columnStack->setContentsMargins(0, 0, 0, 0);
    columnStack->setSpacing(0);
    m_barSlot = new QWidget(m_column);
    auto* barRow = new QHBoxLayout(m_barSlot);
    // The bar keeps room for its shadow around it, which covers the 12 above and 2 below.
    barRow->setContentsMargins(0, 0, 0, 0);
    m_bar = new ScreenshotCanvasBar(m_model, m_hooks.onEditorAction, m_barSlot);
    barRow->addWidget(m_bar, 0, Qt::AlignHCenter);
    columnStack->addWidget(m_barSlot);

    m_area = new QWidget(m_column);
    m_area->installEventFilter(this);
    m_contents = new QStackedLayout(m_area);
    m_contents->setStackingMode(QStackedLayout::StackOne);
    m_canvas = new AnnotationCanvas(m_model, canvasServices, m_area);
    m_canvas->setDrawsFloor(false);
    // The zoom control and the shortcuts button, 32 high and 12 up from the bottom.
    m_canvas->setBottomControlsReach(12 + 32);
    m_canvas->onEditorAction = m_hooks.onEditorAction;
    LiveTextOverlay::attach(m_model, *m_canvas);
    m_contents->addWidget(m_canvas);
    m_failureHolder = new QWidget(m_area);
    auto* failureCentre = new QVBoxLayout(m_failureHolder);
    failureCentre->setAlignment(Qt::AlignCenter);
    m_contents->addWidget(m_failureHolder);
    auto* loadingHolder = new QWidget(m_area);
    auto* loadingCentre = new QVBoxLayout(loadingHolder);
    loadingCentre->setAlignment(Qt::AlignCenter);
    // The loading card is a page of the canvas area's stack; the page's change fades, so the
    // card fades out over the picture as it arrives (it is up before the window shows).
    m_contentFade = new ui::ChangeFade(m_area);
    m_loading = new SurfaceCard(14, 12, loadingHolder);
    m_loading->setObjectName("loadingCard");
    auto* loadingStack = new QVBoxLayout(m_loading);
    loadingStack->setContentsMargins(22 + 12, 16 + 12, 22 + 12, 16 + 12);
    loadingStack->setSpacing(10);
    loadingStack->addWidget(new ui::EditorSpinner(20, m_loading), 0, Qt::AlignHCenter);
    auto* opening = new ui::TokenLabel(QStringLiteral("Opening screenshot\u2026"), ui::tokens::textSecondary, m_loading);
    opening->setFont(ui::interfaceFont(12, QFont::Medium));
    loadingStack->addWidget(opening, 0, Qt::AlignHCenter);
    loadingCentre->addWidget(m_loading);
    m_contents->addWidget(loadingHolder);
    columnStack->addWidget(m_area, 1);

    m_zoom = new AnnotationZoomControl(m_model);
    m_shortcuts = new EditorShortcutsButton([this] {
        if (m_hooks.onShowShortcuts) m_hooks.onShowShortcuts();
    });
    m_zoomRow = new CapsuleRow(m_zoom, m_shortcuts, m_area);
    m_zoomRow->installEventFilter(this);
    m_badge = new CropResolutionBadge(m_area);
    m_badge->hide();
    // Scales in from 0.92 about its bottom-trailing corner, on the crop command's spring.
    m_badgeTransition = new ui::AppearTransition(m_badge, 0.92, QPointF(1, 1), ui::SpringCurve{0.22, 0.85, 0});
    m_liveTextBar = new LiveTextBar(m_model.liveText(), m_area);
    m_liveTextBar->hide();
    m_liveTextBarTransition =
        new ui::AppearTransition(m_liveTextBar, 0.94, QPointF(0.5, 1), ui::SpringCurve{0.2, 0.85, 0});
    // The bar changes width with its contents; it stays centred.
    m_liveTextBar->installEventFilter(this);
    m_notice = new SurfaceCard(-1, 8, m_area);
    m_notice->setObjectName("errorNotice");
    auto* noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(14 + 8, 9 + 8, 14 + 8, 9 + 8);
    noticeRow->setSpacing(8);
    auto* warning = new QLabel(m_notice);
    warning->setPixmap(ui::symbolPixmap("exclamationmark.triangle.fill", QSize(13, 13),
                                        ui::tokens::danger.resolve(this), devicePixelRatioF()));
    noticeRow->addWidget(warning, 0, Qt::AlignVCenter);
    m_noticeText = new ui::TokenLabel(QString(), ui::tokens::textPrimary, m_notice);
    m_noticeText->setFont(ui::interfaceFont(12, QFont::Medium));
    m_noticeText->setWordWrap(true);
    noticeRow->addWidget(m_noticeText, 1);
    root->addWidget(m_column, 1);
    m_corners = new ColumnCorners(m_column);

    m_inspector = new ScreenshotInspector(
        m_model, tab,
        {.onEditorAction = m_hooks.onEditorAction,
         .onPickImage = m_hooks.onPickImage,
         .showNotice = m_hooks.showNotice,
         .defaults = m_hooks.defaults,
         .lookPresets = m_hooks.lookPresets,
         .wallpapers = m_hooks.wallpapers},
        this);
    // The editor's panels take the panel fill.
    m_inspector->container()->setPanelFill(ui::tokens::cardBackground);
    // Drawn at 0.55 over the floor: the floor at 0.45 laid over it looks the same and leaves the
    // panels' own opacity effects alone (Qt draws no effect inside another).
    m_inspectorDim = new FloorVeil(0.45, m_inspector);
    m_inspectorDim->hide();
    m_inspector->installEventFilter(this);
    root->addWidget(m_inspector, 0);
    m_modeFade = new ui::ChangeFade(this);

    connect(&m_model, &AnnotationEditorModel::propertyChanged, this, [this](EditorProperty property) {
        switch (property) {
        case EditorProperty::previewImage:
        case EditorProperty::imageSize:
        case EditorProperty::errorMessage:
        case EditorProperty::isCropping:
        case EditorProperty::isCommitting:
        case EditorProperty::cropRect:
        case EditorProperty::backgroundSettings: refresh(); break;
        default: break;
        }
    });
    connect(&m_model.liveText(), &ScreenshotLiveText::isActiveChanged, this, &ScreenshotEditorLayout::refresh);
    refresh();
}

double ScreenshotEditorLayout::inspectorOpacity() const {
    return m_inspectorDim->isVisibleTo(m_inspector) ? 0.55 : 1.0;
}

void ScreenshotEditorLayout::modeChanged(bool isMotion) {
    m_modeFade->begin(ui::SpringCurve{0.22, 0.85, 0}, ui::editorReduceMotion());
    if (m_model.liveText().isActive()) m_model.liveText().reset();
    m_canvas->setTakesPointerInput(!isMotion);
}

void ScreenshotEditorLayout::showMotion(motion::ScreenshotMotionSession* session) {
    if (session == m_session) return;
    // Hidden at once: until it is deleted, a column still shown would count beside the one that
    // takes its place, and the window would grow to hold both and stay grown.
    for (QWidget* old : {static_cast<QWidget*>(m_motionBar),
                         static_cast<QWidget*>(m_motionInspector), m_exportOverlay}) {
        if (!old) continue;
        old->hide();
        old->deleteLater();
    }
    m_motionBar = nullptr;
    m_motionInspector = nullptr;
    m_exportOverlay = nullptr;
    m_exportCard = nullptr;
    m_session = session;
    m_bar->setVisible(!session);
    m_inspector->setVisible(!session);
    if (session) {
        m_motionBar = new MotionCanvasBar(*session, m_barSlot);
        static_cast<QBoxLayout*>(m_barSlot->layout())->addWidget(m_motionBar, 0, Qt::AlignHCenter);
        const QImage preview = motionPagePicture(m_model);
        MotionPagePicture picture{preview.isNull() ? std::nullopt : std::optional<QImage>(preview),
                                  m_model.imageSize(), m_model.backgroundSettings().style};
        m_motionInspector = new MotionInspector(*session, std::move(picture), {}, this);
        m_motionInspector->sidebar()->setPanelFill(ui::tokens::cardBackground);
        static_cast<QBoxLayout*>(layout())->addWidget(m_motionInspector, 0);
        auto* veil = new ExportVeil(m_column);
        m_exportOverlay = veil;
        auto* centre = new QVBoxLayout(m_exportOverlay);
        centre->setAlignment(Qt::AlignCenter);
        m_exportCard = new MotionExportCard(*session, m_exportOverlay);
        centre->addWidget(m_exportCard);
        veil->setShown(session->isExporting());
        connect(session, &motion::ScreenshotMotionSession::propertyChanged, veil,
                [this, veil](motion::MotionProperty property) {
                    if (property != motion::MotionProperty::isExporting || !m_session) return;
                    veil->setShown(m_session->isExporting());
                    placeOverlays();
                });
    }
    placeOverlays();
}

void ScreenshotEditorLayout::refresh() {
    const EditorCanvasContent content = editorCanvasContent(m_model);
    if (content == EditorCanvasContent::failure && (!m_failure || m_shown != content ||
                                                    m_failure->messageLabel()->text().toStdString() !=
                                                        m_model.errorMessage().value_or(""))) {
        if (m_failure) m_failure->deleteLater();
        m_failure = new AnnotationLoadFailureView(m_model.errorMessage().value_or(""),
                                                  [this] {
                                                      if (m_hooks.onCloseAfterLoadFailure)
                                                          m_hooks.onCloseAfterLoadFailure();
                                                  },
                                                  m_failureHolder);
        m_failureHolder->layout()->addWidget(m_failure);
    }
    if (content != m_shown && (content == EditorCanvasContent::loading || m_shown == EditorCanvasContent::loading))
        m_contentFade->begin(kLoadingFade, ui::editorReduceMotion());
    m_shown = content;
    m_contents->setCurrentIndex(static_cast<int>(content));

    const bool hasImage = editorHasImage(m_model);
    m_barSlot->setVisible(hasImage);
    m_zoomRow->setVisible(hasImage);
    const bool cropping = m_model.isCropping();
    const bool badge = cropping && (m_model.imageSize().width() != 0 || m_model.imageSize().height() != 0);
    if (badge) m_badge->setPixelSize(QSizeF(m_model.cropPixelSize()));
    m_badgeTransition->setShown(badge);
    m_liveTextBarTransition->setShown(m_model.liveText().isActive());
    const bool notice = m_model.errorMessage().has_value() && !m_model.previewImage().isNull();
    m_notice->setVisible(notice);
    if (notice) m_noticeText->setText(QString::fromStdString(*m_model.errorMessage()));

    m_inspector->setEnabled(!cropping && !m_model.isCommitting());
    m_inspectorDim->setGeometry(m_inspector->rect());
    m_inspectorDim->setVisible(cropping);
    m_inspectorDim->raise();
    placeOverlays();
}

void ScreenshotEditorLayout::placeOverlays() {
    const int room = ui::EditorCapsule::kShadowRoom;
    const int below = ui::EditorCapsule::kShadowRoomBelow;
    place(m_zoomRow, m_area, Qt::AlignLeft, 12, 12, below, room);
    place(m_badge, m_area, Qt::AlignRight, 12, 12, below, room);
    place(m_liveTextBar, m_area, Qt::AlignHCenter, 0, 12, ui::CanvasToolbar::kShadowRoomBelow, 0);
    // The notice keeps 90 from the sides and wraps within two lines.
    const int width = std::max(0, m_area->width() - 180 + 16);
    const QSize hint = m_notice->sizeHint();
    const int noticeWidth = std::min(width, hint.width());
    const int noticeHeight = std::min(m_notice->heightForWidth(noticeWidth) > 0 ? m_notice->heightForWidth(noticeWidth)
                                                                                 : hint.height(),
                                      2 * QFontMetrics(m_noticeText->font()).lineSpacing() + 18 + 16);
    m_notice->setGeometry((m_area->width() - noticeWidth) / 2, m_area->height() - 12 - noticeHeight + 8, noticeWidth,
                          noticeHeight);
    for (QWidget* overlay : {static_cast<QWidget*>(m_zoomRow), static_cast<QWidget*>(m_badge),
                             static_cast<QWidget*>(m_liveTextBar), m_notice})
        overlay->raise();
    if (m_exportOverlay) {
        m_exportOverlay->setGeometry(m_column->rect());
        m_exportOverlay->raise();
    }
    if (m_corners) {
        m_corners->setGeometry(m_column->rect());
        m_corners->raise();
    }
}

bool ScreenshotEditorLayout::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_area || watched == m_liveTextBar) && event->type() == QEvent::Resize) placeOverlays();
    if (watched == m_zoomRow && event->type() == QEvent::LayoutRequest) placeOverlays();
    if (watched == m_inspector && event->type() == QEvent::Resize) m_inspectorDim->setGeometry(m_inspector->rect());
    return QWidget::eventFilter(watched, event);
}

void ScreenshotEditorLayout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    ui::paintStudioAmbientFloor(p, QRectF(rect()), this);
}

}  // namespace annotation
