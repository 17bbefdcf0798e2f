#pragma once

#include <QWidget>

class QHBoxLayout;

namespace studio {

// A row of toolbar buttons, vertically centred, 2 apart; the timeline toolbar is built of
// them. Nothing more: no background, no size of its own beyond its buttons'.
class StudioToolGroup final : public QWidget {
    Q_OBJECT

public:
    explicit StudioToolGroup(QWidget* parent = nullptr);
    void addWidget(QWidget* widget);
    [[nodiscard]] QHBoxLayout* row() const { return m_row; }

private:
    QHBoxLayout* m_row;
};

// The thin upright line between two groups: 1 × 14 in the hairline colour, 3 free each side.
class StudioToolGroupDivider final : public QWidget {
    Q_OBJECT

public:
    explicit StudioToolGroupDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace studio
