#pragma once

#include <optional>
#include <string>

#include <QString>
#include <QWidget>

namespace studio {

// The faint rounded backdrop the timeline editor lays behind each of its rows (zooms, camera
// moments, annotations, music), with an optional centred hint after a symbol. It takes no
// pointer input: presses reach the lane above it.
class StudioZoomLaneBackground final : public QWidget {
    Q_OBJECT

public:
    explicit StudioZoomLaneBackground(QWidget* parent = nullptr);

    void setHint(std::optional<QString> hint, std::string hintSymbol = "plus.viewfinder");

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_hint;
    std::string m_hintSymbol = "plus.viewfinder";
};

}  // namespace studio
