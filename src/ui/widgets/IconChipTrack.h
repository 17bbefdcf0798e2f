#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QFont>

#include "ui/widgets/EditorChrome.h"

namespace ui {

// What a chip of an icon chip track shows: a symbol, or a short text in a font of its own.
struct IconChipLabel {
    std::string symbol;  // drawn when not empty
    QString text;
    QFont font;
    std::string help;  // the tooltip
};

// A row of 30 × 24 icon chips on a soft rounded track; any number of them may show as selected
// (a raised white plate). A click calls `onTap` with the chip's index; the owner decides and
// calls `setSelected` with what it now shows.
class IconChipTrack : public QWidget {
    Q_OBJECT

public:
    IconChipTrack(std::vector<IconChipLabel> labels, QWidget* parent = nullptr);

    std::function<void(int)> onTap;
    void setSelected(const std::vector<bool>& selected);
    const std::vector<bool>& selected() const { return m_selected; }
    QAbstractButton* chip(int index) const { return m_chips.at(static_cast<std::size_t>(index)); }
    int chipCount() const { return static_cast<int>(m_chips.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QAbstractButton*> m_chips;
    std::vector<bool> m_selected;
};

}  // namespace ui
