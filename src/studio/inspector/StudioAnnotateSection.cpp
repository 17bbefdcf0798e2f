#include "studio/inspector/StudioAnnotateSection.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "studio/inspector/StudioAnnotationRows.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/render/StudioAnnotationPresentation.h"
#include "studio/timeline/StudioTimelineScale.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio {

namespace {

using Mark = render::StudioAnnotation;
using render::StudioAnnotationKind;

QLabel* coloredLabel(const QString& text, const QFont& font, const ui::ColorToken& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.resolve(parent));
    label->setPalette(palette);
    return label;
}

QVBoxLayout* bareColumn(QWidget* widget, int spacing = 0) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Tiles in three columns of equal width.
QGridLayout* tileGrid(int spacing) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(spacing);
    grid->setVerticalSpacing(spacing);
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
    return grid;
}

void addTile(QGridLayout* grid, QWidget* tile, std::size_t index) {
    grid->addWidget(tile, static_cast<int>(index / 3), static_cast<int>(index % 3));
}

// The pill that leads back from a mark's editor to the list: a chevron and "All annotations"
// on a soft capsule, 26 high.
class BackPill final : public QAbstractButton {
public:
    explicit BackPill(QWidget* parent) : QAbstractButton(parent), m_press(0.95, this) {
        setText(QStringLiteral("All annotations"));
        setAccessibleName(text());
        setToolTip(QStringLiteral("Back to every annotation"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(26);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_press.follow(this);
    }
    QSize sizeHint() const override {
        const double words = QFontMetricsF(font()).horizontalAdvance(text());
        return {static_cast<int>(std::ceil(9 + 10 + 5 + words + 11)), 26};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_press.applyTo(p, rect().center());
        const QColor primary = ui::tokens::textPrimary.resolve(this);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(capsule, ui::alpha(primary, 0.08));
        ui::paintSymbol(p, "chevron.left", QRectF(9, (height() - 10) / 2.0, 10, 10), primary, ui::kSymbolBold);
        p.setFont(font());
        p.setPen(primary);
        p.drawText(QRectF(24, 0, width() - 24 - 11, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    bool hitButton(const QPoint& pos) const override {
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        return capsule.contains(QPointF(pos));
    }

private:
    ui::EditorPressFeedback m_press;
};

}  // namespace

StudioAnnotateSection::StudioAnnotateSection(RecordingStudioModel& model, StudioAnnotateServices services,
                                             const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_model(model), m_services(std::move(services)), m_context(context) {
    setObjectName("studioAnnotateSection");
    bareColumn(this);
    connect(&m_model, &RecordingStudioModel::propertyChanged, this, &StudioAnnotateSection::modelChanged);
    rebuild();
}

// --- Following the model ------------------------------------------------------------------------

void StudioAnnotateSection::modelChanged(StudioProperty property) {
    switch (property) {
    case StudioProperty::annotations:
    case StudioProperty::selectedAnnotationID:
    case StudioProperty::clipTimeline:
    case StudioProperty::duration:
    case StudioProperty::sourceDuration:
        break;
    case StudioProperty::isLoaded:
        for (ui::ChoiceTile* tile : m_kindTiles) tile->setEnabled(m_model.isLoaded());
        return;
    default:
        return;
    }
    const auto selected = m_model.selectedAnnotation();
    const std::optional<foundation::Uuid> wanted = selected ? std::optional(selected->id) : std::nullopt;
    if (wanted != m_shown) {
        rebuild();
    } else if (m_shown) {
        refreshEditor();
    } else if (listEntries() != m_listShown) {
        rebuild();
    }
}

std::vector<StudioAnnotateSection::ListEntry> StudioAnnotateSection::listEntries() const {
    const auto starts = annotationStartTimes(m_model.annotationBlocks());
    std::vector<ListEntry> entries;
    for (auto& annotation : annotationListOrder(render::decodeAnnotations(m_model.annotations()))) {
        const auto start = starts.find(annotation.id);
        const bool selected = m_model.selectedAnnotationID() == annotation.id;
        entries.push_back({std::move(annotation),
                           start == starts.end() ? std::nullopt : std::optional(start->second), selected});
    }
    return entries;
}

void StudioAnnotateSection::clearControls() {
    m_kindTiles.clear();
    m_addGroup = m_listGroup = nullptr;
    m_rows.clear();
    m_back = m_remove = nullptr;
    m_kindGroup = nullptr;
    m_textField = nullptr;
    m_colorLine = m_glowLine = nullptr;
    m_colorRow = m_glowRow = nullptr;
    m_sliders.clear();
    m_frameGrid = nullptr;
    m_frameTiles.clear();
    m_blurNote = nullptr;
    m_animationTiles.clear();
    m_showsGroup = nullptr;
    m_length = nullptr;
    m_timingRows = nullptr;
    m_fromTime = m_untilTime = nullptr;
    m_fromButton = m_untilButton = nullptr;
    m_cutNote = nullptr;
}

// The old content goes once the event is over: it may hold the control whose click caused this.
void StudioAnnotateSection::rebuild() {
    if (m_content) {
        if (m_textField) m_textField->removeEventFilter(this);
        m_content->hide();
        m_content->deleteLater();
    }
    clearControls();
    const auto selected = m_model.selectedAnnotation();
    m_shown = selected ? std::optional(selected->id) : std::nullopt;
    m_content = new QWidget(this);
    auto* stack = bareColumn(m_content);
    if (selected) {
        m_listShown.clear();
        buildEditor(stack, *selected);
    } else {
        m_listShown = listEntries();
        buildList(stack);
    }
    layout()->addWidget(m_content);
    m_content->show();
    if (selected) refreshEditor();
    // The focus state follows the field: gone with it, and given to a new one that has it.
    if (!m_textField) {
        m_services.isTextFocused = false;
    } else if (m_services.isTextFocused) {
        m_textField->setFocus(Qt::OtherFocusReason);
    }
}

// --- The list ---------------------------------------------------------------------------------

void StudioAnnotateSection::buildList(QVBoxLayout* stack) {
    m_addGroup = new ui::InspectorGroup("Annotate", m_context, nullptr, m_content);
    auto* tiles = new QWidget(m_addGroup);
    auto* grid = tileGrid(8);
    tiles->setLayout(grid);
    for (std::size_t i = 0; i < render::kAnnotationKinds.size(); ++i) {
        const StudioAnnotationKind kind = render::kAnnotationKinds[i];
        auto* tile = new ui::ChoiceTile(render::title(kind), std::string(render::symbolName(kind)), false,
                                        render::tint(kind).resolve(this), tiles);
        tile->setToolTip(QString::fromStdString(render::help(kind)));
        tile->setEnabled(m_model.isLoaded());
        connect(tile, &QAbstractButton::clicked, this, [this, kind] { addAnnotation(kind); });
        addTile(grid, tile, i);
        m_kindTiles.push_back(tile);
    }
    m_addGroup->addWidget(tiles);
    m_addGroup->addWidget(ui::makeInspectorNote(kAnnotateAddNote, m_addGroup));
    stack->addWidget(m_addGroup);

    if (m_listShown.empty()) return;
    m_listGroup = new ui::InspectorGroup("In This Video", m_context, nullptr, m_content);
    auto* list = new QWidget(m_listGroup);
    auto* column = bareColumn(list, 6);
    for (const ListEntry& entry : m_listShown) {
        auto* row = new StudioAnnotationRow(entry.annotation, entry.time, entry.isSelected, [this, entry] {
            m_model.selectAnnotation(entry.annotation.id);
            m_model.revealAnnotation(entry.annotation);
        }, list);
        column->addWidget(row);
        m_rows.push_back(row);
    }
    m_listGroup->addWidget(list);
    stack->addWidget(m_listGroup);
}

void StudioAnnotateSection::addAnnotation(StudioAnnotationKind kind) {
    if (kind == StudioAnnotationKind::image) {
        if (m_services.chooseImage) m_services.chooseImage();
        return;
    }
    m_model.addAnnotation(kind);
    if (kind != StudioAnnotationKind::text) return;
    // The new label's field, shown with its editor, takes the keyboard a moment later.
    QTimer::singleShot(kFocusDelayMilliseconds, this, [this] {
        m_services.isTextFocused = true;
        if (m_textField) m_textField->setFocus(Qt::OtherFocusReason);
    });
}

// --- The editor -------------------------------------------------------------------------------

void StudioAnnotateSection::buildEditor(QVBoxLayout* stack, const Mark& annotation) {
    m_back = new BackPill(m_content);
    m_back->setFont(ui::interfaceFont(12, QFont::Medium));
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_model.selectAnnotation(std::nullopt); });
    stack->addSpacing(12);
    stack->addWidget(m_back, 0, Qt::AlignLeft);
    stack->addSpacing(12);

    m_remove = new ui::EditorIconButton("trash", annotationRemoveHelp(annotation.kind));
    connect(m_remove, &QAbstractButton::clicked, this, [this, id = annotation.id] { m_model.removeAnnotation(id); });
    m_kindGroup = new ui::InspectorGroup(render::title(annotation.kind), m_context, m_remove, m_content);
    buildKindControls(*m_kindGroup, annotation);
    stack->addWidget(m_kindGroup);
    buildAnimations(stack, annotation);
    buildTiming(stack);
}

QWidget* StudioAnnotateSection::titledRow(const QString& title, QWidget* control, QWidget* parent) const {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(coloredLabel(title, ui::interfaceFont(13, QFont::Normal), ui::tokens::textPrimary, row), 0,
                    Qt::AlignVCenter);
    line->addStretch(1);
    line->addSpacing(8);
    control->setParent(row);
    line->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

void StudioAnnotateSection::buildKindControls(ui::InspectorGroup& group, const Mark& annotation) {
    const StudioAnnotationKind kind = annotation.kind;
    // Every control the kind can show; the picture's frame decides which of them are on show.
    std::vector<StudioAnnotateControl> controls;
    using C = StudioAnnotateControl;
    switch (kind) {
    case StudioAnnotationKind::image: controls = {C::frames, C::corners, C::opacity, C::glow}; break;
    default: controls = annotateControls(annotation); break;
    }
    for (const StudioAnnotateControl control : controls) {
        switch (control) {
        case C::text: {
            auto* field = new ui::EditorSoftTextField("What it says", &group);
            field->setAccessibleName(QStringLiteral("What it says"));
            connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
                beginAnnotationRun(m_model);
                writeSelectedAnnotation(m_model, [&](Mark& a) { a.text = text.toStdString(); });
                // The model keeps the first 80 characters: the field shows what it kept, even
                // when that did not change.
                refreshEditor();
            });
            connect(field, &QLineEdit::returnPressed, this, [this] { commitAnnotationRun(m_model, "Edit Text"); });
            field->installEventFilter(this);
            m_textField = field;
            group.addWidget(field);
            break;
        }
        case C::color:
        case C::glow: {
            auto* chips = new StudioAnnotationColorRow(annotation.color);
            const std::string undo = control == C::color ? "Annotation Color" : "Glow Color";
            chips->onSelect = [this, undo](render::StudioAnnotationColor color) {
                applySelectedAnnotation(m_model, undo, [color](Mark& a) { a.color = color; });
            };
            QWidget* row = titledRow(control == C::color ? QStringLiteral("Color") : QStringLiteral("Glow"), chips, &group);
            (control == C::color ? m_colorLine : m_glowLine) = row;
            (control == C::color ? m_colorRow : m_glowRow) = chips;
            group.addWidget(row);
            break;
        }
        case C::size:
        case C::corners:
        case C::opacity: {
            const auto spec = annotationSlider(control, kind);
            if (!spec) break;
            auto* slider = new ui::RichSlider({spec->title, spec->range, spec->defaultValue, spec->valueText, std::nullopt},
                                              spec->read(annotation), group.childContext(), &group);
            slider->onChange = [this] { beginAnnotationRun(m_model); };
            slider->setValueBinding = [this, spec = *spec](double value) {
                writeSelectedAnnotation(m_model, [&](Mark& a) { a = spec.written(std::move(a), value); });
            };
            slider->onEnded = [this, undo = spec->undoName] { commitAnnotationRun(m_model, undo); };
            m_sliders.push_back({*spec, slider});
            group.addWidget(slider);
            break;
        }
        case C::frames: {
            m_frameGrid = new QWidget(&group);
            auto* grid = tileGrid(6);
            m_frameGrid->setLayout(grid);
            QImage picture;
            if (annotation.imageName) picture = render::StudioAnnotationImages::shared().image(*annotation.imageName);
            for (std::size_t i = 0; i < render::kImageFrames.size(); ++i) {
                const render::StudioImageFrame style = render::kImageFrames[i];
                auto* tile = new ImageFrameTile(style, picture, style == annotation.frameStyle, m_frameGrid);
                connect(tile, &QAbstractButton::clicked, this, [this, style] {
                    applySelectedAnnotation(m_model, "Image Frame",
                                            [style](Mark& a) { a.frameStyle = style; });
                });
                addTile(grid, tile, i);
                m_frameTiles.push_back(tile);
            }
            group.addWidget(m_frameGrid);
            break;
        }
        case C::blurNote:
            m_blurNote = ui::makeInspectorNote(kAnnotateBlurNote, &group);
            group.addWidget(m_blurNote);
            break;
        }
    }
}

void StudioAnnotateSection::buildAnimations(QVBoxLayout* stack, const Mark& annotation) {
    auto* group = new ui::InspectorGroup("Animation", m_context, nullptr, m_content);
    auto* tiles = new QWidget(group);
    auto* grid = tileGrid(8);
    tiles->setLayout(grid);
    const auto& offered = render::supportedAnimations(annotation.kind);
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const render::StudioAnnotationAnimation animation = offered[i];
        auto* tile = new ui::ChoiceTile(render::title(animation), std::string(render::symbolName(animation)),
                                        animation == annotation.effectiveAnimation(), std::nullopt, tiles);
        tile->setToolTip(QString::fromStdString(render::help(animation)));
        connect(tile, &QAbstractButton::clicked, this, [this, animation] {
            applySelectedAnnotation(m_model, "Annotation Animation",
                                    [animation](Mark& a) { a.animation = animation; });
        });
        addTile(grid, tile, i);
        m_animationTiles.push_back(tile);
    }
    group->addWidget(tiles);
    stack->addWidget(group);
}

void StudioAnnotateSection::buildTiming(QVBoxLayout* stack) {
    m_length = new QLabel;
    m_length->setFont(ui::numberFont(12, QFont::Medium));
    QPalette palette = m_length->palette();
    palette.setColor(QPalette::WindowText, ui::tokens::textTertiary.resolve(this));
    m_length->setPalette(palette);
    m_showsGroup = new ui::InspectorGroup("Shows", m_context, m_length, m_content);

    m_timingRows = new QWidget(m_showsGroup);
    auto* rows = bareColumn(m_timingRows, 8);
    const auto timeRow = [&](const char* title, const char* help, QLabel*& time, QAbstractButton*& button) {
        auto* row = new QWidget(m_timingRows);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(coloredLabel(QString::fromUtf8(title), ui::interfaceFont(13, QFont::Normal),
                                     ui::tokens::textPrimary, row),
                        0, Qt::AlignVCenter);
        line->addStretch(1);
        line->addSpacing(8);
        time = coloredLabel({}, ui::numberFont(13, QFont::Normal), ui::tokens::textSecondary, row);
        line->addWidget(time, 0, Qt::AlignVCenter);
        button = new StudioSmallButton("Playhead", row);
        button->setToolTip(QString::fromUtf8(help));
        line->addWidget(button, 0, Qt::AlignVCenter);
        rows->addWidget(row);
    };
    timeRow("From", "Show it from the playhead on", m_fromTime, m_fromButton);
    timeRow("Until", "Show it until the playhead", m_untilTime, m_untilButton);
    connect(m_fromButton, &QAbstractButton::clicked, this,
            [this] { m_model.startSelectedAnnotation(m_model.currentTime()); });
    connect(m_untilButton, &QAbstractButton::clicked, this,
            [this] { m_model.endSelectedAnnotation(m_model.currentTime()); });
    m_showsGroup->addWidget(m_timingRows);
    m_cutNote = ui::makeInspectorNote(kAnnotateCutNote, m_showsGroup);
    m_showsGroup->addWidget(m_cutNote);
    stack->addWidget(m_showsGroup);
}

std::vector<StudioAnnotateControl> StudioAnnotateSection::shownControls() const {
    std::vector<StudioAnnotateControl> shown;
    if (!m_kindGroup) return shown;
    const auto visible = [](const QWidget* widget) { return widget && !widget->isHidden(); };
    using C = StudioAnnotateControl;
    if (visible(m_textField)) shown.push_back(C::text);
    if (visible(m_colorLine)) shown.push_back(C::color);
    for (const Slider& slider : m_sliders) {
        if (slider.spec.field == StudioAnnotationSlider::Field::size && visible(slider.view)) shown.push_back(C::size);
    }
    if (visible(m_frameGrid)) shown.push_back(C::frames);
    for (const Slider& slider : m_sliders) {
        if (!visible(slider.view)) continue;
        if (slider.spec.field == StudioAnnotationSlider::Field::corners) shown.push_back(C::corners);
        if (slider.spec.field == StudioAnnotationSlider::Field::opacity) shown.push_back(C::opacity);
    }
    if (visible(m_glowLine)) shown.push_back(C::glow);
    if (visible(m_blurNote)) shown.push_back(C::blurNote);
    return shown;
}

ui::RichSlider* StudioAnnotateSection::slider(const std::string& title) const {
    for (const Slider& slider : m_sliders) {
        if (slider.spec.title == title) return slider.view;
    }
    return nullptr;
}

// The controls read the selected mark again; which of them show follows its picture frame.
void StudioAnnotateSection::refreshEditor() {
    const auto selected = m_model.selectedAnnotation();
    if (!selected) return;
    const auto controls = annotateControls(*selected);
    const auto offers = [&](StudioAnnotateControl control) {
        return std::ranges::find(controls, control) != controls.end();
    };
    if (m_textField && m_textField->text().toStdString() != selected->text) {
        m_textField->setText(QString::fromStdString(selected->text));
    }
    if (m_colorRow) m_colorRow->setSelected(selected->color);
    if (m_glowRow) m_glowRow->setSelected(selected->color);
    if (m_glowLine) m_glowLine->setVisible(offers(StudioAnnotateControl::glow));
    for (const Slider& slider : m_sliders) {
        slider.view->setValue(slider.spec.read(selected));
        if (slider.spec.field == StudioAnnotationSlider::Field::corners) {
            slider.view->setVisible(offers(StudioAnnotateControl::corners));
        }
    }
    for (ImageFrameTile* tile : m_frameTiles) tile->setSelected(tile->style() == selected->frameStyle);
    const auto& offered = render::supportedAnimations(selected->kind);
    for (std::size_t i = 0; i < m_animationTiles.size() && i < offered.size(); ++i) {
        m_animationTiles[i]->setSelected(offered[i] == selected->effectiveAnimation());
    }
    refreshTiming();
}

void StudioAnnotateSection::refreshTiming() {
    if (!m_shown || !m_showsGroup) return;
    const auto block = annotationBlock(m_model, *m_shown);
    m_timingRows->setVisible(block.has_value());
    m_cutNote->setVisible(!block);
    m_length->setText(block ? QString::fromStdString(annotationLengthText(*block)) : QString());
    m_length->setVisible(block.has_value());
    if (!block) return;
    m_fromTime->setText(studioTimeLabel(block->editorStart));
    m_untilTime->setText(studioTimeLabel(block->editorEnd));
}

bool StudioAnnotateSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_textField) {
        if (event->type() == QEvent::FocusIn) {
            m_services.isTextFocused = true;
        } else if (event->type() == QEvent::FocusOut) {
            m_services.isTextFocused = false;
            commitAnnotationRun(m_model, "Edit Text");
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace studio
