#include "studio/view/StudioClipSection.h"

#include <map>

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/RecordingTimelineThumbnailStore.h"
#include "studio/view/StudioInspectorViews.h"
#include "studio/view/StudioSidebar.h"
#include "studio/view/StudioSidebarRules.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/InspectorViews.h"

namespace studio {

namespace {

// The grey of the one-clip hint, the same in both appearances.
const QColor kHintGrey(142, 142, 147);

// The round "…" button that opens a row's menu.

}  // namespace

QMessageBox* openUndoAllCutsDialog(QWidget* parent, std::function<void()> confirmed, std::function<void()> closed) {
    auto* dialog = new QMessageBox(parent);
    dialog->setObjectName("undoAllCutsDialog");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setIcon(QMessageBox::Warning);
    dialog->setText("Undo all cuts?");
    dialog->setInformativeText(
        "Every split, trim and speed change goes, and the whole recording comes back. To take back just your "
        "last edit, use Undo (Ctrl+Z).");
    QPushButton* undoAll = dialog->addButton("Undo All Cuts", QMessageBox::DestructiveRole);
    QPushButton* cancel = dialog->addButton("Cancel", QMessageBox::RejectRole);
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    QObject::connect(dialog, &QMessageBox::finished, dialog,
                     [dialog, undoAll, confirmed = std::move(confirmed), closed = std::move(closed)] {
                         if (dialog->clickedButton() == undoAll && confirmed) confirmed();
                         if (closed) closed();
                     });
    dialog->open();
    return dialog;
}

StudioClipSection::StudioClipSection(StudioSidebar& sidebar, const ui::InspectorContext& context, QWidget* parent)
    : StudioModelView(sidebar.model(),
                      {StudioProperty::clipTimeline, StudioProperty::selectedClipID, StudioProperty::pieceLooks,
                       StudioProperty::sourceDuration, StudioProperty::isLoaded},
                      parent),
      m_sidebar(sidebar),
      m_context(context) {
    setObjectName("studioClipSection");
    rebuild();
}

void StudioClipSection::build(QWidget* body, QVBoxLayout* column) {
    // The rows being replaced are still there (they go once the event loop runs).
    std::map<foundation::Uuid, double> shownSelection;
    for (std::size_t i = 0; i < m_rows.size() && i < m_rowClips.size(); ++i)
        shownSelection[m_rowClips[i]] = m_rows[i]->selectionAmount();
    m_rows.clear();
    m_rowClips.clear();
    m_menus.clear();
    m_hint = nullptr;
    m_speedChips = nullptr;
    m_speedWord = nullptr;
    m_transitionCard = nullptr;
    m_split = new StudioHeaderButton("Split", "scissors", [this] { m_model.splitClip(m_model.currentTime()); });
    m_split->setToolTip("Split the video where the playhead is  S");
    QVBoxLayout* stack = addGroupColumn("Clips", m_context, m_split, body, column);
    QWidget* list = stack->parentWidget();
    stack->setContentsMargins(0, 0, 0, 16);
    stack->setSpacing(6);
    const RecordingClipTimeline& timeline = m_model.clipTimeline();
    const RecordingTimelineThumbnailStore* thumbnails = m_sidebar.services().thumbnails;
    const QColor tint = ui::tokens::warning.resolve(this);
    for (std::size_t i = 0; i < timeline.segments.size(); ++i) {
        const RecordingClipSegment& segment = timeline.segments[i];
        const ClipRowTexts texts = clipRowTexts(timeline, i);
        TimelineListRow::Fields fields{
            .number = static_cast<int>(i) + 1,
            .tint = tint,
            .name = texts.name,
            .title = texts.title,
            .duration = texts.duration,
            .detail = texts.detail,
            .isSelected = m_model.selectedClipID() == segment.id,
        };
        // Only a still that is already there: the list never asks for one.
        if (thumbnails && thumbnails->duration() > 0) {
            const RecordingTimelineThumbnailStore::Key key{0, thumbnails->index(0, segment.sourceStart + 0.2)};
            if (const auto found = thumbnails->images().find(key); found != thumbnails->images().end())
                fields.still = found->second;
        }
        auto* row = new TimelineListRow(std::move(fields), [this, id = segment.id] {
            m_model.selectClip(id);
            if (const auto range = m_model.clipTimeline().editorRange(id)) m_model.seek(range->lower);
        }, makeMenuButton(i, list), list);
        if (const auto shown = shownSelection.find(segment.id); shown != shownSelection.end())
            row->springSelectionFrom(shown->second);
        m_rows.push_back(row);
        m_rowClips.push_back(segment.id);
        stack->addWidget(row);
    }
    if (timeline.segments.size() == 1) {
        auto* hint = new QLabel(list);
        hint->setObjectName("clipHint");
        hint->setText("Press B on the timeline to cut");
        hint->setFont(ui::interfaceFont(11, QFont::Normal));
        QPalette palette = hint->palette();
        palette.setColor(QPalette::WindowText, kHintGrey);
        hint->setPalette(palette);
        auto* hintRow = new QWidget(list);
        auto* line = new QHBoxLayout(hintRow);
        line->setContentsMargins(0, 2, 0, 0);
        line->setSpacing(5);
        auto* bulb = new QLabel(hintRow);
        bulb->setPixmap(ui::symbolPixmap("lightbulb", QSize(11, 11), kHintGrey, devicePixelRatioF()));
        line->addWidget(bulb);
        hint->setParent(hintRow);
        line->addWidget(hint);
        line->addStretch(1);
        m_hint = hint;
        stack->addWidget(hintRow);
    }
    if (const RecordingClipSegment* selected = m_model.selectedClip()) {
        stack->addSpacing(8 - stack->spacing());
        auto* card = new ui::InspectorCard(m_context, list);
        card->setObjectName("clipSpeedCard");
        auto* inner = new QWidget(card);
        auto* rows = new QVBoxLayout(inner);
        rows->setContentsMargins(0, 8, 0, 8);
        rows->setSpacing(8);
        auto* header = new QHBoxLayout;
        auto* title = new ui::TokenLabel("Speed", ui::tokens::textPrimary, inner);
        title->setFont(ui::interfaceFont(13, QFont::Medium));
        header->addWidget(title);
        header->addStretch(1);
        m_speedWord = new ui::TokenLabel(QString::fromUtf8(clipSpeedWord(selected->speed).data()),
                                         ui::tokens::textSecondary, inner);
        m_speedWord->setFont(ui::interfaceFont(12, QFont::Normal));
        header->addWidget(m_speedWord);
        rows->addLayout(header);
        std::vector<std::string> titles;
        for (double speed : kClipSpeeds) titles.push_back(clipSpeedText(speed));
        m_speedChips = new ui::LookChips(std::move(titles), static_cast<int>(nearestClipSpeedIndex(selected->speed)),
                                         false, inner);
        m_speedChips->setStretches(true);
        m_speedChips->onSelect = [this, id = selected->id](int index) {
            m_model.setClipSpeed(kClipSpeeds.at(static_cast<std::size_t>(index)), id);
        };
        rows->addWidget(m_speedChips);
        card->addRow(inner);
        stack->addWidget(card);
        const auto& makeCard = m_sidebar.services().transitionCard;
        if (makeCard && hasClipAfter(timeline, selected->id)) {
            stack->addSpacing(4 - stack->spacing());
            if ((m_transitionCard = makeCard(m_model, selected->id))) {
                m_transitionCard->setParent(list);
                stack->addWidget(m_transitionCard);
            }
        }
    }
}

QWidget* StudioClipSection::makeMenuButton(std::size_t index, QWidget* parent) {
    auto* button = new StudioRowMenuButton("Join, own background, delete, undo all cuts", "Clip actions", parent);
    auto* menu = new QMenu(button);
    menu->setObjectName("clipMenu");
    m_menus.push_back(menu);
    const RecordingClipTimeline& timeline = m_model.clipTimeline();
    const foundation::Uuid id = timeline.segments[index].id;
    // Join and Delete act on the clip of the row whose menu it is: it becomes the selected clip
    // first, so the timeline shows which clip went.
    if (timeline.join(id)) {
        // Joining takes the next clip first, so the item says which clip it joins with.
        const bool withNext = timeline.areJoinable(index, index + 1);
        QAction* join = menu->addAction(withNext ? "Join with the Clip After" : "Join with the Clip Before");
        join->setIcon(QIcon(ui::symbolPixmap("arrow.right.and.line.vertical.and.arrow.left", QSize(14, 14),
                                             ui::tokens::textPrimary.resolve(this), devicePixelRatioF())));
        connect(join, &QAction::triggered, this, [this, id] {
            m_model.selectClip(id);
            m_model.joinSelectedClip();
        });
    }
    if (timeline.segments.size() > 1) {
        const auto& looks = m_model.pieceLooks();
        const auto look = looks.find(id);
        const bool own = look != looks.end() && look->second.hasOverrides();
        QAction* background = menu->addAction(own ? "Change Its Background" : "Give It Its Own Background");
        background->setIcon(QIcon(ui::symbolPixmap("photo.on.rectangle", QSize(14, 14),
                                                   ui::tokens::textPrimary.resolve(this), devicePixelRatioF())));
        connect(background, &QAction::triggered, this, [this, id, own] {
            if (!own) m_model.setCustomLook(true, id);
            m_sidebar.select(StudioSection::background);
        });
    }
    QAction* remove = menu->addAction("Delete Clip");
    remove->setIcon(QIcon(ui::symbolPixmap("trash", QSize(14, 14), ui::tokens::danger.resolve(this), devicePixelRatioF())));
    remove->setEnabled(timeline.deleting(id).has_value());
    connect(remove, &QAction::triggered, this, [this, id] {
        m_model.selectClip(id);
        m_model.deleteSelectedClip();
    });
    if (!timeline.isIdentity(m_model.sourceDuration())) {
        menu->addSeparator();
        QAction* undoAll = menu->addAction("Undo All Cuts");
        undoAll->setIcon(QIcon(ui::symbolPixmap("arrow.counterclockwise", QSize(14, 14),
                                                ui::tokens::textPrimary.resolve(this), devicePixelRatioF())));
        connect(undoAll, &QAction::triggered, this, [this] { presentUndoAllCuts(); });
    }
    button->setMenu(menu);
    return button;
}

void StudioClipSection::presentUndoAllCuts() {
    if (m_dialog) return;
    m_sidebar.state().isConfirmingUndoAllCuts = true;
    StudioSidebar* sidebar = &m_sidebar;
    RecordingStudioModel* model = &m_model;
    QPointer<StudioSidebar> alive(sidebar);
    m_dialog = openUndoAllCutsDialog(
        window(), [model, alive] { if (alive) model->resetClips(); },
        [alive] {
            if (alive) alive->state().isConfirmingUndoAllCuts = false;
        });
}

}  // namespace studio
