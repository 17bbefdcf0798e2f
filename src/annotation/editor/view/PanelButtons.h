#pragma once

#include <QAbstractButton>
#include <string>

#include "ui/widgets/EditorChrome.h"

namespace annotation {

// A borderless text button of the inspector panels' group headings ("Reset", "Start over"):
// 11.5 semibold in the accent colour. While `hidesWhenDisabled` is set a disabled button is
// not drawn at all (it keeps its room).
class AccentTextButton : public QAbstractButton {
    Q_OBJECT

public:
    AccentTextButton(const std::string& title, const std::string& help, QWidget* parent = nullptr);
    void setHidesWhenDisabled(bool hides) { m_hidesWhenDisabled = hides; }
    // A symbol drawn before the title, in the same colour.
    void setSymbol(std::string symbol);
    const std::string& symbol() const { return m_symbol; }
    // Shrinks to `scale` while held down, in place of the dimmed ink.
    void setPressedScale(double scale);
    // Drawn at all: enabled, or not hidden when disabled.
    bool isDrawn() const { return isEnabled() || !m_hidesWhenDisabled; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hidesWhenDisabled = false;
    std::string m_symbol;
    ui::EditorPressFeedback* m_press = nullptr;
};

// A 16 × 16 borderless symbol button in the secondary text colour (the tilt panel's
// recentre button).
class SmallSymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    SmallSymbolButton(std::string symbol, const std::string& help, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
};

// Enables or disables a part of a panel and draws it dimmed (0.45) while disabled.
void setPanelPartEnabled(QWidget* part, bool enabled);

}  // namespace annotation
