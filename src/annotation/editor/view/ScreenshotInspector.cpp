#include "annotation/editor/view/ScreenshotInspector.h"

#include "annotation/editor/look/LookThumbnail.h"

#include <algorithm>
#include <cmath>

#include <QColorSpace>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/view/ScreenshotLookPanel.h"
#include "annotation/editor/view/ScreenshotAnnotatePanel.h"
#include "annotation/editor/view/ScreenshotRedactPanel.h"
#include "annotation/editor/view/ScreenshotTiltPanel.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/InspectorViews.h"

namespace annotation {

namespace {

struct TabRow {
    ScreenshotInspectorTab tab;
    std::string_view raw;
    std::string_view title;
    std::string_view symbol;
};
constexpr TabRow kTabs[] = {
    {ScreenshotInspectorTab::look, "look", "Look", "photo.artframe"},
    {ScreenshotInspectorTab::tilt, "tilt", "Tilt", "cube"},
    {ScreenshotInspectorTab::annotate, "annotate", "Annotate", "pencil.tip"},
    {ScreenshotInspectorTab::redact, "redact", "Redact", "eye.slash"},
};

const TabRow& row(ScreenshotInspectorTab tab) {
    return *std::ranges::find(kTabs, tab, &TabRow::tab);
}

// The stand-in of a tab whose panel lives elsewhere: its title and a line saying what it holds.
QWidget* placeholderPanel(const char* title, const char* note, QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(0, 8, 0, 0);
    stack->addWidget(ui::makeInspectorNote(note, panel));
    stack->addStretch(1);
    panel->setObjectName(title);
    return panel;
}

bool hasSelectionOrTextEditing(const AnnotationEditorModel& model) {
    return !model.engine().selectedIds().empty() || model.engine().editingTextId().has_value();
}

}  // namespace

std::string_view rawValue(ScreenshotInspectorTab tab) { return row(tab).raw; }
std::string_view title(ScreenshotInspectorTab tab) { return row(tab).title; }
std::string_view symbol(ScreenshotInspectorTab tab) { return row(tab).symbol; }

std::optional<ScreenshotInspectorTab> screenshotInspectorTab(std::string_view raw) {
    for (const TabRow& r : kTabs)
        if (r.raw == raw) return r.tab;
    return std::nullopt;
}

QImage lookThumbnailPicture(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* inspector = qobject_cast<const ScreenshotInspector*>(w)) return inspector->thumbnailPicture();
    return {};
}

ScreenshotInspector::ScreenshotInspector(AnnotationEditorModel& model, ScreenshotInspectorTab tab, Hooks hooks,
                                         QWidget* parent)
    : QWidget(parent), m_model(model), m_hooks(std::move(hooks)), m_tab(tab) {
    setObjectName("screenshotInspector");
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    std::vector<ui::EditorSidebar::Section> sections;
    for (const TabRow& r : kTabs) sections.push_back({std::string(r.raw), std::string(r.title), std::string(r.symbol)});
    m_container = new ui::EditorTabbedInspector(
        std::move(sections), std::string(rawValue(m_tab)),
        [this](const ui::EditorSidebar::Section& section, const ui::InspectorContext& context) -> QWidget* {
            const auto chosen = screenshotInspectorTab(section.id);
            return chosen ? makePanel(*chosen, context) : nullptr;
        },
        this);
    m_container->onSelect = [this](const std::string& id) {
        if (const auto chosen = screenshotInspectorTab(id)) chooseTab(*chosen);
    };
    stack->addWidget(m_container);

    m_hadSelectionOrTextEditing = hasSelectionOrTextEditing(m_model);
    connect(&m_model, &AnnotationEditorModel::propertyChanged, this, [this](EditorProperty property) {
        switch (property) {
        case EditorProperty::revision: watchSelection(); break;
        case EditorProperty::toolPickCount:
            if (m_model.selectedTool() != AnnotationTool::select) showTab(ScreenshotInspectorTab::annotate);
            break;
        case EditorProperty::coveredPreviewImage: queueThumbnail(); break;
        default: break;
        }
    });
    m_model.engine().setEditingTextObserver(this, [this](const std::optional<AnnoShapeID>&) { watchSelection(); });
    queueThumbnail();
}

ScreenshotInspector::~ScreenshotInspector() { m_model.engine().removeEditingTextObserver(this); }

QWidget* ScreenshotInspector::panel() const { return m_container->content(); }

// The Look and Tilt tiles draw the inspector's copy of the screenshot, kept up to date.
template <typename Panel>
void ScreenshotInspector::lendThumbnail(Panel* panel) {
    panel->setLookPicture(m_thumbnail.isNull() ? std::nullopt : std::optional<QImage>(m_thumbnail));
    connect(this, &ScreenshotInspector::thumbnailPictureChanged, panel, [this, panel] {
        panel->setLookPicture(m_thumbnail.isNull() ? std::nullopt : std::optional<QImage>(m_thumbnail));
    });
}

QWidget* ScreenshotInspector::makePanel(ScreenshotInspectorTab tab, const ui::InspectorContext& context) {
    switch (tab) {
    case ScreenshotInspectorTab::look: {
        if (!m_hooks.defaults || !m_hooks.lookPresets) {
            return placeholderPanel("lookPanel", "The backdrop, frame, padding, corners, shadow and saved looks.",
                                    nullptr);
        }
        auto* look = new ScreenshotLookPanel(m_model,
                                   LookPanelHost{.defaults = *m_hooks.defaults,
                                                 .presets = *m_hooks.lookPresets,
                                                 .wallpapers = m_hooks.wallpapers,
                                                 .onEditorAction = m_hooks.onEditorAction,
                                                 .onPickImage = m_hooks.onPickImage,
                                                 .showNotice = m_hooks.showNotice});
        lendThumbnail(look);
        return look;
    }
    case ScreenshotInspectorTab::tilt: {
        auto* tilt = new ScreenshotTiltPanel(m_model);
        tilt->onEditorAction = m_hooks.onEditorAction;
        lendThumbnail(tilt);
        return tilt;
    }
    case ScreenshotInspectorTab::annotate:
        return new ScreenshotAnnotatePanel(m_model, m_hooks.onEditorAction, context);
    case ScreenshotInspectorTab::redact:
        return new ScreenshotRedactPanel(m_model, m_hooks.onEditorAction, m_hooks.showNotice, context);
    }
    return nullptr;
}

void ScreenshotInspector::setTab(ScreenshotInspectorTab tab) {
    if (tab == m_tab) return;
    m_tab = tab;
    m_container->setSelection(std::string(rawValue(tab)));
}

void ScreenshotInspector::chooseTab(ScreenshotInspectorTab tab) {
    if (m_hooks.onEditorAction) m_hooks.onEditorAction();
    if (onTabChange)
        onTabChange(tab);
    else
        setTab(tab);
}

void ScreenshotInspector::showTab(ScreenshotInspectorTab tab) {
    if (tab == m_tab) return;
    if (onTabChange)
        onTabChange(tab);
    else
        setTab(tab);
}

void ScreenshotInspector::watchSelection() {
    const bool now = hasSelectionOrTextEditing(m_model);
    const bool became = now && !m_hadSelectionOrTextEditing;
    m_hadSelectionOrTextEditing = now;
    if (became) showTab(ScreenshotInspectorTab::annotate);
}

void ScreenshotInspector::queueThumbnail() {
    // Once the change is whole (a crop or a load sets the picture, its size and its marks one
    // after the other), and once for a run of changes.
    if (m_thumbnailQueued) return;
    m_thumbnailQueued = true;
    QTimer::singleShot(0, this, &ScreenshotInspector::remakeThumbnail);
}

void ScreenshotInspector::remakeThumbnail() {
    m_thumbnailQueued = false;
    m_thumbnail = makeLookThumbnailPicture(m_model.coveredPreviewImage()).value_or(QImage());
    emit thumbnailPictureChanged();
}

}  // namespace annotation
