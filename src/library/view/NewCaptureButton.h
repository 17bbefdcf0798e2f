#pragma once

#include <QAbstractButton>
#include <functional>
#include <string>

namespace library {

// The Library window's blue capsule that starts a capture at once: a plus, "New Capture" and
// the capture shortcut as typed, all in white. The shortcut is read each time the button is
// drawn, so a change in the settings shows at its next redraw; the tooltip names it too. In a
// crowded toolbar the button gives up the shortcut before anything is cut, and, compact, keeps
// its plus alone.
class NewCaptureButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kHeight = 30;
    static constexpr double kPadding = 12;
    static constexpr double kSpacing = 6;

    // `shortcutText` gives the shortcut as shown ("Alt+1").
    NewCaptureButton(std::function<std::string()> shortcutText, QWidget* parent = nullptr);

    QString shortcut() const;
    QSize sizeHint() const override;
    // The plus and the title alone.
    QSize minimumSizeHint() const override;
    // Whether the shortcut fits beside the title at the button's width.
    bool showsShortcut() const { return !m_compact && width() >= sizeHint().width(); }
    // The plus alone, in a capsule as wide as its padding makes it.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    // The width of the plus and the title, whether compact or not.
    int titledWidth() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<std::string()> m_shortcutText;
    bool m_compact = false;
};

}  // namespace library
