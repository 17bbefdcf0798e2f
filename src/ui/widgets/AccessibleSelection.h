#pragma once

class QWidget;

namespace ui {

// Tells a running screen reader that `widget`'s selected state has just changed; nothing when
// none runs. The widget's accessible interface answers the new state.
void announceSelectedChanged(QWidget* widget);

}  // namespace ui
