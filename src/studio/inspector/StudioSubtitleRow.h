#pragma once

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QWidget>
#include <optional>

#include "studio/document/RecordingSubtitleCue.h"

namespace studio {

class RecordingStudioModel;

// One caption line of the line list: the time it plays at, which jumps the playhead there,
// and its text, edited in place (each edit is stored at once, with no undo step). A cue whose
// start and middle were cut away shows "–:––", a disabled time and the row at half opacity.
// Hovering a row while paused previews its moment.
class StudioSubtitleRow : public QWidget {
    Q_OBJECT
public:
    StudioSubtitleRow(RecordingStudioModel& model, RecordingSubtitleCue cue, bool isActive,
                      QWidget* parent = nullptr);

    const RecordingSubtitleCue& cue() const { return m_cue; }
    // A new version of the same cue (its id unchanged); a text that differs shows, also while editing.
    void setCue(RecordingSubtitleCue cue);
    void setActive(bool active);
    bool isActive() const { return m_isActive; }
    bool isEditing() const;
    bool isCutOut() const { return !m_editorTime; }
    const std::optional<double>& editorTime() const { return m_editorTime; }
    // Follows the clip timeline: the time shown and whether the cue was cut out.
    void refreshTime();

    QAbstractButton* timeButton() const { return m_time; }
    QPlainTextEdit* textField() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitTextHeight();

    RecordingStudioModel& m_model;
    RecordingSubtitleCue m_cue;
    bool m_isActive;
    std::optional<double> m_editorTime;
    QAbstractButton* m_time;
    QPlainTextEdit* m_text;
};

}  // namespace studio
