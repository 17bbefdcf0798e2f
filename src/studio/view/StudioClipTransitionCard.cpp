#include "studio/view/StudioClipTransitionCard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio {

namespace {

// The interface font at a size between two whole pixels, for the device it is drawn on.
QFont interfaceFontAt(double pixels, QFont::Weight weight, const QPaintDevice& device) {
    return ui::interfaceFont(pixels, weight, device);
}

constexpr double kNewDuration = 0.4;
constexpr double kShortest = 0.2;
constexpr double kLongest = 1.0;
constexpr double kNoteTolerance = 0.005;

std::optional<RecordingClipTransition::Kind> kindOf(ClipTransitionChoice choice) {
    switch (choice) {
    case ClipTransitionChoice::crossfade: return RecordingClipTransition::Kind::crossfade;
    case ClipTransitionChoice::fadeToBlack: return RecordingClipTransition::Kind::fadeToBlack;
    case ClipTransitionChoice::none: break;
    }
    return std::nullopt;
}

std::size_t indexOf(ClipTransitionChoice choice) { return static_cast<std::size_t>(choice); }

// One piece of a glyph: a rounded block 16 high.
QPainterPath block(double x, double width, double top) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, top, width, 16), 3, 3);
    return path;
}

}  // namespace

const char* clipTransitionTitle(ClipTransitionChoice choice) {
    switch (choice) {
    case ClipTransitionChoice::none: return "Cut";
    case ClipTransitionChoice::crossfade: return "Crossfade";
    case ClipTransitionChoice::fadeToBlack: return "Fade";
    }
    return "";
}

const char* clipTransitionDescription(ClipTransitionChoice choice) {
    switch (choice) {
    case ClipTransitionChoice::none: return "Straight to the next clip.";
    case ClipTransitionChoice::crossfade: return "This clip dissolves into the next.";
    case ClipTransitionChoice::fadeToBlack: return "Dips to black, then up on the next clip.";
    }
    return "";
}

ClipTransitionChoice clipTransitionChoice(const std::optional<RecordingClipTransition>& transition) {
    if (!transition) return ClipTransitionChoice::none;
    return transition->kind == RecordingClipTransition::Kind::fadeToBlack ? ClipTransitionChoice::fadeToBlack
                                                                           : ClipTransitionChoice::crossfade;
}

double clipTransitionDuration(std::optional<double> stored) {
    const double value = stored && std::isfinite(*stored) ? *stored : kNewDuration;
    return std::clamp(value, kShortest, kLongest);
}

double snappedTransitionDuration(double value) {
    if (!std::isfinite(value)) return kNewDuration;
    return std::round(value / 0.05) * 0.05;
}

std::optional<std::string> shortClipNote(const std::optional<RecordingClipTransition>& stored,
                                         std::optional<double> effective) {
    if (!stored || !effective || !(*effective < stored->duration - kNoteTolerance)) return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "Plays %.2fs - the clips are short", *effective);
    return std::string(text);
}

// --- Tile ------------------------------------------------------------------------------------

TransitionChoiceTile::TransitionChoiceTile(ClipTransitionChoice choice, bool isSelected, QWidget* parent)
    : ui::ChoiceTile(clipTransitionTitle(choice), "", isSelected, std::nullopt, parent), m_choice(choice) {
    setObjectName(QStringLiteral("transitionTile"));
    setToolTip(QString::fromUtf8(clipTransitionDescription(choice)));
}

void TransitionChoiceTile::paintEvent(QPaintEvent* event) {
    ui::ChoiceTile::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor ink = isSelected() ? ui::tokens::textPrimary.resolve(this) : ui::tokens::textSecondary.resolve(this);
    const QColor faint = ui::alpha(ink, ink.alphaF() * 0.45);
    const double mid = width() / 2.0;
    const double top = 10;
    switch (m_choice) {
    case ClipTransitionChoice::none:
        p.fillPath(block(mid - 16, 15, top), ink);
        p.fillPath(block(mid + 1, 15, top), faint);
        break;
    case ClipTransitionChoice::crossfade: {
        // Two 18-wide blocks 6 points off the middle, each fading out across the other.
        const double left = mid - 15;
        QLinearGradient out(left, 0, left + 30, 0);
        out.setColorAt(0, ink);
        out.setColorAt(0.5, ink);
        out.setColorAt(1, ui::alpha(ink, 0));
        p.fillPath(block(mid - 6 - 9, 18, top), out);
        QLinearGradient in(left, 0, left + 30, 0);
        in.setColorAt(0, ui::alpha(faint, 0));
        in.setColorAt(0.5, faint);
        in.setColorAt(1, faint);
        p.fillPath(block(mid + 6 - 9, 18, top), in);
        break;
    }
    case ClipTransitionChoice::fadeToBlack: {
        const double left = mid - 16.5;
        p.fillPath(block(left, 11, top), ink);
        const QPainterPath dip = block(left + 13, 7, top);
        p.fillPath(dip, QColor(0, 0, 0, 191));
        p.setPen(QPen(ui::alpha(ink, ink.alphaF() * 0.35), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(left + 13.5, top + 0.5, 6, 15), 2.5, 2.5);
        p.setPen(Qt::NoPen);
        p.fillPath(block(left + 22, 11, top), faint);
        break;
    }
    }
}

// --- Card ------------------------------------------------------------------------------------

StudioClipTransitionCard::StudioClipTransitionCard(RecordingStudioModel& model, foundation::Uuid clipID,
                                                   const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_model(model), m_clipID(clipID) {
    setObjectName(QStringLiteral("clipTransitionCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new ui::InspectorCard(context, this);
    outer->addWidget(card);

    auto* inner = new QWidget(card);
    auto* stack = new QVBoxLayout(inner);
    stack->setContentsMargins(0, 8, 0, 8);
    stack->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* title = new ui::TokenLabel(QStringLiteral("Transition to next clip"), ui::tokens::textPrimary, inner);
    title->setFont(ui::interfaceFont(13, QFont::Normal));
    header->addWidget(title);
    header->addStretch(1);
    m_note = new ui::TokenLabel(QString(), ui::tokens::textSecondary, inner);
    m_note->setObjectName(QStringLiteral("transitionNote"));
    m_note->setFont(ui::interfaceFont(11, QFont::Normal));
    header->addWidget(m_note);
    stack->addLayout(header);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    for (const ClipTransitionChoice choice : kClipTransitionChoices) {
        auto* tile = new TransitionChoiceTile(choice, false, inner);
        connect(tile, &QAbstractButton::clicked, this, [this, choice] { choose(choice); });
        m_tiles[indexOf(choice)] = tile;
        tiles->addWidget(tile);
    }
    stack->addLayout(tiles);
    m_caption = new ui::TokenLabel(QString(), ui::tokens::textSecondary, inner);
    m_caption->setObjectName(QStringLiteral("transitionCaption"));
    m_caption->setFont(interfaceFontAt(11.5, QFont::Normal, *m_caption));
    m_caption->setWordWrap(true);
    stack->addWidget(m_caption);
    card->addRow(inner);

    const ui::RichSlider::Options options{
        .title = "Duration",
        .range = {kShortest, kLongest},
        .defaultValue = kNewDuration,
        .valueText =
            [](double value) {
                char text[32];
                std::snprintf(text, sizeof text, "%.2fs", value);
                return std::string(text);
            },
        .fillOrigin = std::nullopt,
    };
    m_slider = new ui::RichSlider(options, kNewDuration, card->childContext(), card);
    m_slider->setObjectName(QStringLiteral("transitionDuration"));
    m_slider->setValueBinding = [this](double value) {
        m_draftDuration = snappedTransitionDuration(value);
        m_slider->setValue(*m_draftDuration);
    };
    m_slider->onEnded = [this] { commitDraft(); };
    card->addRow(m_slider);

    connect(&m_model, &RecordingStudioModel::propertyChanged, this, &StudioClipTransitionCard::modelChanged);
    refresh();
}

void StudioClipTransitionCard::setClipID(const foundation::Uuid& clipID) {
    if (clipID == m_clipID) return;
    m_clipID = clipID;
    m_draftDuration.reset();
    refresh();
}

TransitionChoiceTile* StudioClipTransitionCard::tile(ClipTransitionChoice choice) const {
    return m_tiles[indexOf(choice)];
}

void StudioClipTransitionCard::choose(ClipTransitionChoice choice) {
    m_draftDuration.reset();
    const auto kind = kindOf(choice);
    if (!kind) {
        m_model.setTransition(std::nullopt, 0, m_clipID);
    } else {
        const auto stored = m_model.transition(m_clipID);
        m_model.setTransition(*kind, clipTransitionDuration(stored ? std::optional(stored->duration) : std::nullopt),
                              m_clipID);
    }
    refresh();
}

void StudioClipTransitionCard::commitDraft() {
    if (!m_draftDuration) return;
    const double duration = clipTransitionDuration(m_draftDuration);
    m_draftDuration.reset();
    if (const auto stored = m_model.transition(m_clipID)) m_model.setTransition(stored->kind, duration, m_clipID);
    refresh();
}

void StudioClipTransitionCard::modelChanged(StudioProperty property) {
    if (property == StudioProperty::clipTimeline) refresh();
}

void StudioClipTransitionCard::refresh() {
    const auto stored = m_model.transition(m_clipID);
    const ClipTransitionChoice current = clipTransitionChoice(stored);
    for (const ClipTransitionChoice choice : kClipTransitionChoices) m_tiles[indexOf(choice)]->setSelected(choice == current);
    m_caption->setText(QString::fromUtf8(clipTransitionDescription(current)));
    const auto note = shortClipNote(stored, m_model.effectiveTransitionDuration(m_clipID));
    m_note->setText(note ? QString::fromStdString(*note) : QString());
    m_note->setVisible(note.has_value());
    m_slider->parentWidget()->setVisible(stored.has_value());
    if (stored && !m_draftDuration) m_slider->setValue(stored->duration);
}

}  // namespace studio
