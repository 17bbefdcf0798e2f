#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QAbstractButton;
class QLabel;
class QMenu;
class QPushButton;

namespace studio {

// The play and seek controls of the timeline toolbar: back to the cut before, play or pause,
// on to the next cut, the playhead time over the length, and the menu of clip speeds. It reads
// no model: the caller sets the values and gets one callback per action. Disabled, it takes
// neither clicks nor menu choices. Main thread.
class StudioFloatingTransport final : public QWidget {
    Q_OBJECT

public:
    struct State {
        bool isPlaying = false;
        bool isEnabled = false;
        std::string time;      // already formatted
        std::string duration;  // already formatted
        double speed = 1;
        std::vector<double> speeds;
        bool operator==(const State&) const = default;
    };

    explicit StudioFloatingTransport(QWidget* parent = nullptr);

    // Also takes the colours of the appearance now in use.
    void setState(State state);
    [[nodiscard]] const State& state() const { return m_state; }

    std::function<void()> onToggle;
    std::function<void()> onPreviousCut;
    std::function<void()> onNextCut;
    std::function<void(double)> onSpeed;

    // "0.25×", "1.5×", "2×": the shortest form of the factor.
    [[nodiscard]] static QString speedTitle(double speed);
    // The speed counts as changed when it is 0.001 or more away from 1.
    [[nodiscard]] static bool isChangedSpeed(double speed);

    [[nodiscard]] QAbstractButton* backButton() const { return m_back; }
    [[nodiscard]] QAbstractButton* playButton() const { return m_play; }
    [[nodiscard]] QAbstractButton* forwardButton() const { return m_forward; }
    [[nodiscard]] QPushButton* speedButton() const { return m_speedButton; }
    [[nodiscard]] QMenu* speedMenu() const { return m_speedMenu; }
    [[nodiscard]] QLabel* timeLabel() const { return m_time; }
    [[nodiscard]] QLabel* durationLabel() const { return m_duration; }

private:
    void refresh();
    void rebuildSpeedMenu();

    State m_state;
    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_play = nullptr;
    QAbstractButton* m_forward = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_slash = nullptr;
    QLabel* m_duration = nullptr;
    QPushButton* m_speedButton = nullptr;
    QMenu* m_speedMenu = nullptr;
};

}  // namespace studio
