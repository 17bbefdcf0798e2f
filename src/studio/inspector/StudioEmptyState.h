#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QVBoxLayout;

namespace studio {

class CaptionLanguagePicker;

// The sidebar's block for a section with nothing to show yet: a symbol on a soft accent disc,
// a title, a centred detail and, only when both a title and an action are given, a full-width
// accent button. Widgets added with addExtra() stand between the detail and the button.
class StudioEmptyState : public QWidget {
    Q_OBJECT
public:
    struct Content {
        std::string symbol;
        std::string title;
        std::string detail;
        std::optional<std::string> actionTitle;
        std::string actionSymbol = "arrow.right";
        std::function<void()> action;
        // The symbol's colour: the accent, or the grey of something unavailable.
        bool symbolIsMuted = false;
    };
    explicit StudioEmptyState(Content content, QWidget* parent = nullptr);
    void addExtra(QWidget* widget);
    QAbstractButton* actionButton() const { return m_button; }
    QLabel* titleLabel() const { return m_title; }

private:
    QVBoxLayout* m_stack;
    QLabel* m_title = nullptr;
    QAbstractButton* m_button = nullptr;
    int m_extrasAt;
};

// What a recording holds for captions, which are made from its microphone alone.
enum class CaptionsVoice { microphone, systemSoundOnly, none };

// The captions section before captions exist: "Captions from your voice" with a language picker
// and "Make Captions", or "No voice to caption" without a microphone track (saying that the
// system sound is not captioned when the recording has one).
StudioEmptyState* makeStudioCaptionsEmptyState(CaptionsVoice voice, std::function<void()> action,
                                               CaptionLanguagePicker* picker,
                                               QWidget* parent = nullptr);

}  // namespace studio
