#pragma once

#include <optional>
#include <string>
#include <vector>

#include "notch/view/NotchHoverButton.h"

class QPainter;

namespace notch {

// The capsule buttons of the sheets' top bar and of the peek strip: a leading mark (a symbol,
// or the red dot of `record`), the title, and key caps. `primary` is an accent gradient with a
// blurred accent shadow; `quiet` and `record` are translucent white. Hover brightens and grows
// it slightly. A primary button's shadow reaches past its frame, so the widget that holds it
// draws it: its paintEvent calls paintShadows(*this, painter) before the buttons draw.
class NotchBarButton final : public NotchHoverButton {
    Q_OBJECT

public:
    enum class Style { primary, quiet, record };

    NotchBarButton(const QString& title, std::optional<std::string> systemImage,
                   std::vector<std::string> keys, Style style, const QString& help,
                   QWidget* parent = nullptr);

    const std::vector<std::string>& keys() const { return m_keys; }
    // New key caps (the capture shortcut changed in the settings); the button takes their width.
    void setKeys(std::vector<std::string> keys);
    Style style() const { return m_style; }
    // The leading mark drawn: "record" draws the red dot whatever symbol it was given.
    bool drawsRecordDot() const { return m_style == Style::record; }
    QSize sizeHint() const override;
    // The shadow of a primary button, in its own coordinates (other styles cast none).
    void paintShadow(QPainter& painter) const;
    // The shadows of the bar buttons that are `host`'s children, where they stand.
    static void paintShadows(const QWidget& host, QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::optional<std::string> m_systemImage;
    std::vector<std::string> m_keys;
    Style m_style;
};

// A round symbol button of the top bar and the peek (expand, close, settings).
class NotchBarIconButton final : public NotchHoverButton {
    Q_OBJECT

public:
    NotchBarIconButton(std::string systemImage, const QString& help, QWidget* parent = nullptr);
    void setSymbol(std::string systemImage, const QString& help);
    const std::string& systemImage() const { return m_systemImage; }
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::string m_systemImage;
};

}  // namespace notch
