#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <QColor>
#include <QWidget>

#include "ui/DesignTokens.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchNotice.h"

class QTimer;

namespace foundation {
class Clock;
}

namespace notch {

class NotchNoticeButton;
class NotchPillButton;

// The tint of a notice's symbol badge, by how the symbol's name begins: "checkmark" accent,
// "exclamationmark" and "xmark" danger, "lock" warning, anything else white at 90 %.
QColor noticeSymbolTint(std::string_view symbol, ui::Appearance appearance);

// The content of the notch's notice surface: a tinted symbol badge, the title and optional
// detail, the notice's buttons (the first action only, unless it is a prompt), a close control
// for prompts and, for a notice that dismisses itself, a line that runs down over its time.
// It fills the notice's content size; pressing any button first dismisses the notice.
// The line is only a clock for the eye: the presenter takes the notice away.
class NotchNoticeView final : public QWidget {
    Q_OBJECT

public:
    // Takes the notice away by its id (the presenter's dismissNotice).
    using DismissNotice = std::function<void(const foundation::Uuid& id)>;

    // `clock` times the countdown line and must outlive the view.
    NotchNoticeView(NotchNotice notice, const NotchGeometry& geometry, DismissNotice dismiss,
                    const foundation::Clock& clock, QWidget* parent = nullptr);

    const NotchNotice& notice() const { return m_notice; }
    // Shows the title and detail of `notice`, the same notice with other words; the rest stays.
    void reword(const NotchNotice& notice);

    // Turns true once, the first time the view is shown; the symbol bounces then.
    bool hasAppeared() const { return m_hasAppeared; }
    // Fraction of the display time left, 1 until the view appears. Stays 1 for notices that
    // draw no countdown line.
    double remaining() const;
    // A self-dismissing notice that is not a prompt draws the line.
    bool hasCountdownLine() const;

    // The action buttons shown, in order: all actions of a prompt, else at most the first.
    std::vector<NotchNoticeButton*> actionButtons() const;
    // The detail's lines as drawn at the view's present width, the last cut with an ellipsis
    // when the text goes on.
    std::vector<QString> shownDetailLines() const;
    // The "Dismiss" control of a prompt; null for other notices.
    NotchPillButton* closeButton() const { return m_closeButton; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void dismiss();
    void buildLayout(const NotchGeometry& geometry);

    NotchNotice m_notice;
    DismissNotice m_dismiss;
    const foundation::Clock& m_clock;
    bool m_hasAppeared = false;
    double m_appearedAt = 0;  // the clock's uptime when the view appeared
    QWidget* m_badge = nullptr;
    QWidget* m_text = nullptr;
    NotchPillButton* m_closeButton = nullptr;
    std::vector<NotchNoticeButton*> m_actionButtons;
    QTimer* m_countdownTimer = nullptr;
};

}  // namespace notch
