#include "studio/inspector/StudioEmptyState.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "studio/inspector/CaptionLanguagePicker.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"

namespace studio {

namespace {

// The symbol on its 52-point disc.
class SymbolDisc : public QWidget {
public:
    SymbolDisc(std::string symbol, bool muted, QWidget* parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_muted(muted) {
        setFixedSize(52, 52);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::tokens::accentSoft.resolve(this));
        p.drawEllipse(QRectF(rect()));
        const QColor ink =
            m_muted ? ui::tokens::textTertiary.resolve(this) : ui::tokens::accent.resolve(this);
        ui::paintSymbol(p, m_symbol, QRectF(15.5, 15.5, 21, 21), ink, ui::kSymbolSemibold);
    }

private:
    std::string m_symbol;
    bool m_muted;
};

// The accent action button: white title and symbol, full width, 32 high, radius 9.
class ActionButton : public QAbstractButton {
public:
    ActionButton(const std::string& title, std::string symbol, QWidget* parent)
        : QAbstractButton(parent), m_symbol(std::move(symbol)), m_press(0.97, this) {
        m_press.follow(this);
        setText(QString::fromStdString(title));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_press.applyTo(p, QRectF(rect()).center());
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 9, 9);
        p.fillPath(shape, ui::tokens::accent.resolve(this));
        // The symbol, then the title, centred together.
        const QFont font = ui::interfaceFont(12.5, QFont::DemiBold);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
        const double total = 13 + 6 + textWidth;
        const double x = (width() - total) / 2;
        ui::paintSymbol(p, m_symbol, QRectF(x, (height() - 13) / 2.0, 13, 13), Qt::white, ui::kSymbolSemibold);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(x + 13 + 6, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    std::string m_symbol;
    ui::EditorPressFeedback m_press;
};

QLabel* tokenLabel(const std::string& text, const QFont& font, const ui::ColorToken& color,
                   QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.resolve(parent));
    label->setPalette(palette);
    return label;
}

}  // namespace

StudioEmptyState::StudioEmptyState(Content content, QWidget* parent) : QWidget(parent) {
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 6, 0, 6);
    m_stack->setSpacing(12);
    m_stack->addWidget(new SymbolDisc(content.symbol, content.symbolIsMuted, this), 0,
                       Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = tokenLabel(content.title, ui::interfaceFont(13, QFont::DemiBold), ui::tokens::textPrimary, this);
    texts->addWidget(m_title);
    texts->addWidget(tokenLabel(content.detail, ui::interfaceFont(11.5, QFont::Normal),
                                ui::tokens::textSecondary, this));
    m_stack->addLayout(texts);
    m_extrasAt = m_stack->count();
    if (content.actionTitle && content.action) {
        m_button = new ActionButton(*content.actionTitle, content.actionSymbol, this);
        connect(m_button, &QAbstractButton::clicked, this,
                [action = std::move(content.action)] { action(); });
        m_stack->addSpacing(2);
        m_stack->addWidget(m_button);
    }
}

void StudioEmptyState::addExtra(QWidget* widget) {
    widget->setParent(this);
    m_stack->insertSpacing(m_extrasAt++, 2);
    m_stack->insertWidget(m_extrasAt++, widget);
}

StudioEmptyState* makeStudioCaptionsEmptyState(CaptionsVoice voice, std::function<void()> action,
                                               CaptionLanguagePicker* picker, QWidget* parent) {
    const bool canTranscribe = voice == CaptionsVoice::microphone;
    StudioEmptyState::Content content;
    if (canTranscribe) {
        content = {.symbol = "captions.bubble.fill",
                   .title = "Captions from your voice",
                   .detail = "Made on this computer in a few seconds. Nothing is uploaded.",
                   .actionTitle = "Make Captions",
                   .actionSymbol = "sparkles",
                   .action = std::move(action)};
    } else {
        content = {
            .symbol = "mic.slash",
            .title = "No voice to caption",
            // With system sound but no microphone, it says why that sound gives no captions.
            .detail = voice == CaptionsVoice::systemSoundOnly
                          ? "This recording has no microphone. Captions are made from the microphone "
                            "alone, not the system sound. Pick one on the Record bar next time."
                          : "This recording has no microphone. Pick one on the Record bar next time.",
            .symbolIsMuted = true};
    }
    auto* state = new StudioEmptyState(std::move(content), parent);
    if (canTranscribe && picker) {
        state->addExtra(picker);
    } else if (picker) {
        delete picker;
    }
    return state;
}

}  // namespace studio
