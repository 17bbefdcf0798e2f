#include "annotation/editor/view/MotionScenesPage.h"
#include "annotation/editor/view/MotionShotsPage.h"

#include <cmath>
#include <cstdio>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "annotation/editor/view/MotionCardTiles.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace annotation {

namespace {

using motion::MotionCardLook;
using motion::MotionCardSize;
using motion::MotionCardTemplate;

constexpr MotionCardTemplate kTemplates[] = {MotionCardTemplate::classic, MotionCardTemplate::badge,
                                             MotionCardTemplate::bar, MotionCardTemplate::bold};
constexpr MotionCardLook kLooks[] = {MotionCardLook::dark, MotionCardLook::light, MotionCardLook::blue,
                                     MotionCardLook::warm};
constexpr MotionCardSize kCardSizes[] = {MotionCardSize::small, MotionCardSize::medium, MotionCardSize::large};

struct SceneTexts {
    const char* title;
    const char* headlinePrompt;
    const char* secondLinePrompt;
    const char* offNote;
};

SceneTexts texts(MotionSceneGroup::Scene scene) {
    if (scene == MotionSceneGroup::Scene::intro)
        return {"Intro Scene", "Headline - what this is", "Second line - optional",
                "Words filling the frame before the picture arrives."};
    return {"Ending Scene", "Headline - the last word", "Second line - what to do next",
            "Words over the last frame: what to do next."};
}

QLabel* tileLabel(const char* text, QWidget* parent) {
    auto* label = new ui::TokenLabel(QString::fromUtf8(text), ui::tokens::textTertiary, parent);
    label->setFont(ui::interfaceFont(12, QFont::Medium));
    return label;
}

}  // namespace

MotionSceneGroup::MotionSceneGroup(motion::ScreenshotMotionSession& session, Scene scene,
                                   const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_session(session), m_scene(scene) {
    const SceneTexts words = texts(scene);
    auto* outer = motionPageColumn(this, 0);
    m_switch = new ui::EditorSwitch(words.title);
    m_switch->onChange = [this](bool on) { edit([on](motion::MotionCard& c) { c.isOn = on; }); };
    auto* group = new ui::InspectorGroup(words.title, context, m_switch, this);
    auto* content = new QWidget(group);
    auto* stack = motionPageColumn(content, 14);
    m_offNote = ui::makeInspectorNote(words.offNote, content);
    stack->addWidget(m_offNote);

    m_editor = new QWidget(content);
    auto* editorStack = motionPageColumn(m_editor, 14);
    auto* wordsBox = new QWidget(m_editor);
    auto* wordsStack = motionPageColumn(wordsBox, 8);
    m_headline = new ui::EditorSoftTextField(words.headlinePrompt, wordsBox);
    connect(m_headline, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&](motion::MotionCard& c) { c.title = text.toStdString(); });
    });
    wordsStack->addWidget(m_headline);
    m_secondLine = new ui::EditorSoftTextField(words.secondLinePrompt, wordsBox);
    connect(m_secondLine, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&](motion::MotionCard& c) { c.subtitle = text.toStdString(); });
    });
    wordsStack->addWidget(m_secondLine);
    editorStack->addWidget(wordsBox);

    auto* templateBox = new QWidget(m_editor);
    auto* templateStack = motionPageColumn(templateBox, 8);
    templateStack->addWidget(tileLabel("Template", templateBox));
    auto* templateRow = new QHBoxLayout();
    templateRow->setSpacing(8);
    for (const MotionCardTemplate layout : kTemplates) {
        auto* tile = new MotionCardTemplateTile(layout, MotionCardLook::dark, false, templateBox);
        connect(tile, &QAbstractButton::clicked, this,
                [this, layout] { edit([layout](motion::MotionCard& c) { c.template_ = layout; }); });
        templateRow->addWidget(tile);
        m_templates.push_back(tile);
    }
    templateStack->addLayout(templateRow);
    editorStack->addWidget(templateBox);

    auto* lookBox = new QWidget(m_editor);
    auto* lookStack = motionPageColumn(lookBox, 8);
    lookStack->addWidget(tileLabel("Colour", lookBox));
    auto* lookRow = new QHBoxLayout();
    lookRow->setSpacing(8);
    for (const MotionCardLook look : kLooks) {
        auto* tile = new MotionCardLookTile(look, false, lookBox);
        connect(tile, &QAbstractButton::clicked, this,
                [this, look] { edit([look](motion::MotionCard& c) { c.look = look; }); });
        lookRow->addWidget(tile);
        m_looks.push_back(tile);
    }
    lookStack->addLayout(lookRow);
    editorStack->addWidget(lookBox);

    auto* card = new ui::InspectorCard(group->childContext(), m_editor);
    m_size = new ui::InspectorMenuRow("Text size", {"S", "M", "L"}, 1);
    m_size->chips()->onSelect = [this](int i) { edit([i](motion::MotionCard& c) { c.size = kCardSizes[i]; }); };
    card->addRow(m_size);
    m_align = new ui::InspectorMenuRow("Align", {"Centre", "Left"}, 0);
    m_align->chips()->onSelect = [this](int i) { edit([i](motion::MotionCard& c) { c.alignsLeft = i == 1; }); };
    card->addRow(m_align);
    m_length = new ui::RichSlider({"Stays for", {motion::kCardDurationRange.lo, motion::kCardDurationRange.hi}, 2.4,
                                   [](double v) {
                                       char buffer[32];
                                       std::snprintf(buffer, sizeof buffer, "%.1fs", v);
                                       return std::string(buffer);
                                   },
                                   {}},
                                  2.4, card->childContext());
    m_length->setValueBinding = [this](double v) {
        edit([v](motion::MotionCard& c) { c.duration = std::round(v * 10) / 10; });
    };
    card->addRow(m_length);
    editorStack->addWidget(card);
    m_emptyNote = ui::makeInspectorNote("The scene shows once it has a headline.", m_editor);
    editorStack->addWidget(m_emptyNote);
    stack->addWidget(m_editor);
    group->addWidget(content);
    outer->addWidget(group);

    connect(&m_session, &motion::ScreenshotMotionSession::propertyChanged, this,
            [this](motion::MotionProperty property) {
                if (property == motion::MotionProperty::plan) refresh();
            });
    refresh();
}

const motion::MotionCard& MotionSceneGroup::card() const {
    return m_scene == Scene::intro ? m_session.plan().intro : m_session.plan().outro;
}

void MotionSceneGroup::edit(const std::function<void(motion::MotionCard&)>& change) {
    motion::MotionCard copy = card();
    change(copy);
    if (m_scene == Scene::intro)
        m_session.setIntro(copy);
    else
        m_session.setOutro(copy);
}

void MotionSceneGroup::refresh() {
    const motion::MotionCard& c = card();
    m_switch->setOn(c.isOn);
    m_offNote->setVisible(!c.isOn);
    m_editor->setVisible(c.isOn);
    const QString title = QString::fromStdString(c.title);
    if (m_headline->text() != title) m_headline->setText(title);
    const QString subtitle = QString::fromStdString(c.subtitle);
    if (m_secondLine->text() != subtitle) m_secondLine->setText(subtitle);
    for (MotionCardTemplateTile* tile : m_templates) {
        tile->setLook(c.look);
        tile->setSelected(tile->layout() == c.template_);
    }
    for (MotionCardLookTile* tile : m_looks) tile->setSelected(tile->look() == c.look);
    for (int i = 0; i < 3; ++i)
        if (kCardSizes[i] == c.size) m_size->chips()->setSelected(i);
    m_align->setVisible(c.template_ != MotionCardTemplate::bar);
    m_align->chips()->setSelected(c.alignsLeft ? 1 : 0);
    if (!m_length->isDragging()) m_length->setValue(c.duration);
    // The card's own rule decides whether it shows: a second line alone is enough, so the note
    // asks for a headline only while both lines are blank.
    m_emptyNote->setVisible(c.isOn && c.isSkipped());
}

MotionScenesPage::MotionScenesPage(motion::ScreenshotMotionSession& session, const ui::InspectorContext& context,
                                   QWidget* parent)
    : QWidget(parent) {
    auto* page = motionPageColumn(this, 0);
    m_intro = new MotionSceneGroup(session, MotionSceneGroup::Scene::intro, context, this);
    page->addWidget(m_intro);
    m_outro = new MotionSceneGroup(session, MotionSceneGroup::Scene::outro, context, this);
    page->addWidget(m_outro);
    page->addStretch(1);
}

}  // namespace annotation
