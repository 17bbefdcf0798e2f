#include "studio/view/StudioTimelineToolbar.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "studio/model/RecordingStudioModel.h"
#include "studio/view/StudioAddMenu.h"
#include "studio/view/StudioAppearTransition.h"
#include "studio/view/StudioCapsuleButton.h"
#include "studio/view/StudioFloatingTransport.h"
#include "studio/view/StudioTimelineEditor.h"
#include "studio/view/StudioToolButton.h"
#include "studio/view/StudioToolGroup.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/CanvasToolbar.h"
#include "ui/widgets/EditorControls.h"

namespace studio {

namespace {

constexpr int kSliderSteps = 1000;
constexpr int kSliderWidth = 84;
constexpr int kReadoutWidth = 44;
constexpr int kPartSpacing = 12;  // between the tools, the transport and the right group
const std::vector<double> kSpeeds{0.25, 0.5, 1, 2, 4, 8};

// The Select and Split pair on its faint capsule.
class ToolPair final : public QWidget {
public:
    explicit ToolPair(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(3, 3, 3, 3);
        row->setSpacing(2);
    }
    void add(QWidget* tool) { static_cast<QHBoxLayout*>(layout())->addWidget(tool); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::alpha(ui::tokens::textPrimary.resolve(this), 0.07));
        const QRectF r = rect();
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
};

QAbstractButton* barButton(const char* name, const std::string& symbol, const std::string& tip,
                           const std::optional<std::string>& shortcut, QWidget* parent) {
    auto* button = new ui::EditorIconButton(symbol, tip, parent);
    button->setObjectName(name);
    ui::setHoverTip(button, tip, shortcut);
    return button;
}

}  // namespace

StudioTimelineToolbar::StudioTimelineToolbar(RecordingStudioModel& model, StudioTimelineEditor& editor,
                                             std::function<void()> chooseImage, QWidget* parent)
    : QWidget(parent), m_model(model), m_editor(editor) {
    setObjectName("studioTimelineToolbar");
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kPartSpacing);

    auto* left = new QWidget(this);
    m_left = left;
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->addWidget(makeTools(std::move(chooseImage)), 0, Qt::AlignVCenter);
    leftRow->addStretch(1);
    row->addWidget(left, 1);

    m_transport = new StudioFloatingTransport(this);
    m_transport->onToggle = [this] { toggle(); };
    m_transport->onPreviousCut = [this] { jumpToCut(false); };
    m_transport->onNextCut = [this] { jumpToCut(true); };
    m_transport->onSpeed = [this](double speed) { changeClipSpeed(speed); };
    row->addWidget(m_transport, 0, Qt::AlignVCenter);

    auto* right = new QWidget(this);
    m_right = right;
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(6);
    rightRow->addStretch(1);
    m_exportPart = new StudioCapsuleButton({.symbol = "arrow.left.and.right",
                                            .symbolSize = 10.5,
                                            .symbolWeight = ui::kSymbolBold,
                                            .font = ui::interfaceFont(12, QFont::DemiBold),
                                            .pressedScale = 0.95},
                                           right);
    m_exportPart->setObjectName("exportPartButton");
    connect(m_exportPart, &QAbstractButton::clicked, this, [this] {
        const auto& range = m_model.exportRange();
        if (range && m_model.normalizedExportRange(range->lower, range->upper)) {
            m_model.setExportRange(std::nullopt);
        } else {
            m_model.selectDefaultExportPart();
        }
    });
    rightRow->addWidget(m_exportPart, 0, Qt::AlignVCenter);
    rightRow->addWidget(new StudioToolGroupDivider(right), 0, Qt::AlignVCenter);
    rightRow->addWidget(makeZoomControls(), 0, Qt::AlignVCenter);
    row->addWidget(right, 1);

    refresh();
}

QWidget* StudioTimelineToolbar::makeTools(std::function<void()> chooseImage) {
    auto* group = new StudioToolGroup(this);
    auto* pair = new ToolPair(group);
    m_select = new StudioToolButton("cursorarrow", "Select", "V", pair);
    m_select->setObjectName("selectTool");
    m_split = new StudioToolButton("scissors", "Split", "B", pair);
    m_split->setObjectName("splitTool");
    pair->add(m_select);
    pair->add(m_split);
    connect(m_select, &QAbstractButton::clicked, this, [this] { setSplitMode(false); });
    connect(m_split, &QAbstractButton::clicked, this, [this] { setSplitMode(true); });
    group->addWidget(pair);
    group->addWidget(new StudioToolGroupDivider(group));

    m_add = new StudioCapsuleButton({.symbol = "plus",
                                     .symbolSize = 11.5,
                                     .symbolWeight = ui::kSymbolBold,
                                     .font = ui::interfaceFont(12, QFont::DemiBold),
                                     .chevron = true},
                                    group);
    m_add->setObjectName("studioAddButton");
    m_add->setText(QStringLiteral("Add"));
    m_add->setAccessibleName(QStringLiteral("Add"));
    m_add->setToolTip(QStringLiteral("Add a zoom, a camera moment or an annotation at the playhead"));
    m_addMenu = new StudioAddMenu(m_model, std::move(chooseImage), m_add);
    m_add->setMenu(m_addMenu);
    group->addWidget(m_add);

    m_join = barButton("joinButton", "arrow.right.and.line.vertical.and.arrow.left", "Join with the Piece Beside It",
                       "J", group);
    connect(m_join, &QAbstractButton::clicked, this, [this] { m_model.joinSelectedClip(); });
    group->addWidget(m_join);
    m_delete = barButton("deleteButton", "trash", "Delete Selection", "\u232B", group);
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_model.deleteSelection(); });
    group->addWidget(m_delete);
    m_undoDivider = new StudioToolGroupDivider(group);
    group->addWidget(m_undoDivider);
    m_undoAllCuts = barButton("undoAllCutsButton", "arrow.counterclockwise",
                              "Undo All Cuts: put the whole recording back", std::nullopt, group);
    connect(m_undoAllCuts, &QAbstractButton::clicked, this, &StudioTimelineToolbar::askToUndoAllCuts);
    group->addWidget(m_undoAllCuts);
    m_joinShown = new StudioAppearTransition(m_join);
    m_deleteShown = new StudioAppearTransition(m_delete);
    m_undoDividerShown = new StudioAppearTransition(m_undoDivider);
    m_undoAllCutsShown = new StudioAppearTransition(m_undoAllCuts);
    return group;
}

QWidget* StudioTimelineToolbar::makeZoomControls() {
    auto* group = new StudioToolGroup(this);
    m_zoomOut = barButton("zoomOutButton", "minus.magnifyingglass", "Zoom Out", "Ctrl+\u2212", group);
    connect(m_zoomOut, &QAbstractButton::clicked, this, [this] {
        m_editor.zoomTimeline(1 / StudioTimelineEditorState::zoomStep, m_editor.zoomAnchorTime());
    });
    group->addWidget(m_zoomOut);

    m_slider = new QSlider(Qt::Horizontal, group);
    m_slider->setObjectName("timelineZoomSlider");
    m_slider->setRange(0, kSliderSteps);
    m_slider->setFixedWidth(kSliderWidth);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setToolTip(QStringLiteral("Timeline zoom"));
    m_slider->setAttribute(Qt::WA_MacMiniSize);
    QPalette tint = m_slider->palette();
    tint.setColor(QPalette::Highlight, ui::tokens::accent.resolve(this));
    m_slider->setPalette(tint);
    connect(m_slider, &QSlider::valueChanged, this, &StudioTimelineToolbar::sliderMoved);
    group->addWidget(m_slider);

    m_zoomIn = barButton("zoomInButton", "plus.magnifyingglass", "Zoom In", "Ctrl+=", group);
    connect(m_zoomIn, &QAbstractButton::clicked, this, [this] {
        m_editor.zoomTimeline(StudioTimelineEditorState::zoomStep, m_editor.zoomAnchorTime());
    });
    group->addWidget(m_zoomIn);

    m_readout = new QLabel(group);
    m_readout->setObjectName("timelineZoomReadout");
    m_readout->setFont(ui::numberFont(12, QFont::Medium));
    m_readout->setMinimumWidth(kReadoutWidth);
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    group->addWidget(m_readout);

    auto* fit = new QToolButton(group);
    fit->setObjectName("fitTimelineButton");
    fit->setText(QStringLiteral("Fit"));
    fit->setFont(ui::interfaceFont(12, QFont::Medium));
    fit->setAutoRaise(true);
    fit->setFocusPolicy(Qt::NoFocus);
    ui::setHoverTip(fit, "Fit Timeline", "Ctrl+0");
    connect(fit, &QAbstractButton::clicked, this, [this] { m_editor.fitTimeline(); });
    m_fit = fit;
    group->addWidget(m_fit);

    // The toolbar's own keys, while the window is the active one.
    const auto shortcut = [this](QKeySequence keys, QAbstractButton* button) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, button, [button] {
            if (button->isEnabled()) button->click();
        });
        addAction(action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), m_zoomOut);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), m_zoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), m_fit);
    return group;
}

void StudioTimelineToolbar::refresh() {
    const bool loaded = m_model.isLoaded();
    const bool splitting = m_model.isSplitMode();
    m_select->setOn(!splitting);
    m_split->setOn(splitting);
    m_select->setEnabled(loaded);
    m_split->setEnabled(loaded);
    m_add->setEnabled(loaded);
    m_addMenu->refresh();
    m_joinShown->setShown(m_model.canJoinSelectedClip());
    m_deleteShown->setShown(m_model.canDeleteSelection());
    const bool hasCuts = loaded && !m_model.clipTimeline().isIdentity(m_model.sourceDuration());
    m_undoDividerShown->setShown(hasCuts);
    m_undoAllCutsShown->setShown(hasCuts);

    m_transport->setState({
        .isPlaying = m_model.isPlaying(),
        .isEnabled = loaded,
        .time = studioTimeLabel(m_model.displayTime()).toStdString(),
        .duration = studioTimeLabel(m_model.duration()).toStdString(),
        .speed = m_model.currentClipSpeed(),
        .speeds = kSpeeds,
    });

    const auto& range = m_model.exportRange();
    const bool hasPart = range && m_model.normalizedExportRange(range->lower, range->upper).has_value();
    m_exportPart->setEnabled(loaded);
    m_exportPart->setAccented(hasPart);
    m_exportPart->setSymbol(hasPart ? "xmark" : "arrow.left.and.right");
    m_exportPartText = hasPart ? QStringLiteral("Whole Video") : QStringLiteral("Export a Part");
    m_exportPart->setText(m_exportPart->text().isEmpty() ? QString() : m_exportPartText);
    m_exportPart->setAccessibleName(m_exportPartText);
    ui::setHoverTip(m_exportPart,
                    hasPart ? "Clear the part: export the whole video again"
                            : "Pick a part of the timeline to export on its own",
                    "I, O");

    const double zoom = m_editor.zoom();
    const double maxZoom = m_editor.maxZoom();
    m_zoomOut->setEnabled(zoom > 1 + StudioTimelineEditorState::zoomTolerance);
    m_zoomIn->setEnabled(zoom < maxZoom - StudioTimelineEditorState::zoomTolerance);
    m_fit->setEnabled(zoom > 1 + StudioTimelineEditorState::zoomTolerance);
    m_slider->setEnabled(maxZoom > 1 + StudioTimelineEditorState::zoomTolerance);
    m_settingSlider = true;
    m_slider->setValue(static_cast<int>(
        std::lround(StudioTimelineEditorState::zoomSliderValue(zoom, maxZoom) * kSliderSteps)));
    m_settingSlider = false;
    m_readout->setText(QString::fromStdString(StudioTimelineEditorState::zoomReadout(zoom)));
    QPalette ink = m_readout->palette();
    ink.setColor(QPalette::WindowText, ui::tokens::textSecondary.resolve(this));
    m_readout->setPalette(ink);
}

void StudioTimelineToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitZoomControls();
}

int StudioTimelineToolbar::exportTextRoom() const {
    // The capsule's text and the space before it (as the capsule lays them out).
    return 5 + static_cast<int>(std::ceil(QFontMetricsF(m_exportPart->font()).horizontalAdvance(m_exportPartText)));
}

QSize StudioTimelineToolbar::minimumSizeHint() const {
    // The narrowest the row goes: every tool that comes and goes shown, the read-out aside, the
    // slider and the spacing at their least.
    constexpr int kGroupSpacing = 2;
    int tools = m_left->sizeHint().width();
    for (const QWidget* tool : {static_cast<QWidget*>(m_join), static_cast<QWidget*>(m_delete),
                                static_cast<QWidget*>(m_undoDivider), static_cast<QWidget*>(m_undoAllCuts)}) {
        if (tool->isHidden()) tools += tool->sizeHint().width() + kGroupSpacing;
    }
    const int readout = m_readout->isHidden() ? 0 : m_readout->sizeHint().width() + kGroupSpacing;
    const int exportText = m_exportPart->text().isEmpty() ? 0 : exportTextRoom();
    const int right = m_right->sizeHint().width() - readout - (m_slider->minimumWidth() - kSliderWidth / 3) -
                      exportText;
    return {tools + m_transport->sizeHint().width() + right + 2 * (kPartSpacing / 3), height};
}

bool StudioTimelineToolbar::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Join, Delete and Undo All Cuts come and go with a transition: the tools ask for their room
    // again as it runs.
    if (event->type() == QEvent::LayoutRequest) fitZoomControls();
    return handled;
}

void StudioTimelineToolbar::fitZoomControls() {
    // What the row asks with everything at its full size; then, while it is over, the read-out
    // steps aside, the slider narrows down to a third of its width, the parts close up to 4
    // apart and "Export a Part" keeps its symbol alone (its tip still names it).
    // Read where the layout's sizes are fresh (after a resize or a layout request): asking it
    // to measure again would request another layout.
    auto* row = static_cast<QHBoxLayout*>(layout());
    const int readout = m_readout->sizeHint().width() + m_readout->parentWidget()->layout()->spacing();
    const int exportText = exportTextRoom();
    const int whole = row->sizeHint().width() + (m_readout->isHidden() ? readout : 0) +
                      (kSliderWidth - m_slider->minimumWidth()) + 2 * (kPartSpacing - row->spacing()) +
                      (m_exportPart->text().isEmpty() ? exportText : 0);
    const bool showsReadout = whole <= width();
    int over = whole - (showsReadout ? 0 : readout) - width();
    const int slider = std::clamp(kSliderWidth - std::max(0, over), kSliderWidth / 3, kSliderWidth);
    over -= kSliderWidth - slider;
    const int spacing = std::clamp(kPartSpacing - (std::max(0, over) + 1) / 2, kPartSpacing / 3, kPartSpacing);
    over -= 2 * (kPartSpacing - spacing);
    const QString exportLabel = over > 0 ? QString() : m_exportPartText;
    if (m_slider->minimumWidth() != slider) m_slider->setFixedWidth(slider);
    if (showsReadout == m_readout->isHidden()) m_readout->setVisible(showsReadout);
    if (row->spacing() != spacing) row->setSpacing(spacing);
    if (m_exportPart->text() != exportLabel) m_exportPart->setText(exportLabel);
    // The transport keeps its size; the two sides share what it leaves, each never below what it
    // shows.
    for (QWidget* side : {m_left, static_cast<QWidget*>(m_transport), m_right}) {
        const int least = side->sizeHint().width();
        if (side->minimumWidth() != least) side->setMinimumWidth(least);
    }
}

void StudioTimelineToolbar::sliderMoved(int position) {
    if (m_settingSlider) return;
    const double wanted = StudioTimelineEditorState::zoomForSliderValue(
        static_cast<double>(position) / kSliderSteps, m_editor.maxZoom());
    m_editor.zoomTimeline(wanted / m_editor.zoom(), m_editor.zoomAnchorTime());
}

void StudioTimelineToolbar::setSplitMode(bool on) {
    if (m_model.isLoaded()) m_model.setSplitMode(on);
}

void StudioTimelineToolbar::toggle() {
    if (m_model.isPlaying()) {
        m_model.pause();
    } else {
        m_model.play();
    }
}

void StudioTimelineToolbar::jumpToCut(bool forward) { m_model.stepToClipBoundary(forward); }

void StudioTimelineToolbar::changeClipSpeed(double speed) {
    if (const auto location = m_model.clipTimeline().location(m_model.currentTime())) {
        m_model.setClipSpeed(speed, location->segmentID);
    }
}

void StudioTimelineToolbar::askToUndoAllCuts() {
    if (m_question) return;
    auto* question = new QMessageBox(QMessageBox::Warning, QStringLiteral("Undo all cuts?"),
                                     QStringLiteral("Undo all cuts?"), QMessageBox::NoButton, window());
    question->setObjectName("undoAllCutsQuestion");
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setInformativeText(QStringLiteral("Every split, trim and speed change goes, and the whole recording "
                                                "comes back. To take back just your last edit, use Undo (Ctrl+Z)."));
    QPushButton* undo = question->addButton(QStringLiteral("Undo All Cuts"), QMessageBox::DestructiveRole);
    QPushButton* cancel = question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    connect(undo, &QAbstractButton::clicked, this, [this] { m_model.resetClips(); });
    m_question = question;
    question->open();
}

}  // namespace studio
