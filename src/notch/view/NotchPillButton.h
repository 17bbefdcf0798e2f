#pragma once

#include <functional>
#include <optional>
#include <string>

#include "notch/view/NotchHoverButton.h"
#include <QColor>

namespace notch {

// A small circular symbol button of the notch (the close control of a prompt, the Cancel of
// the scrolling pill). It brightens and grows slightly under the pointer; disabled, it is drawn
// at 40 % opacity and does not grow. Always reports its frame as clickable.
class NotchPillButton final : public NotchHoverButton {
    Q_OBJECT

public:
    // The notch draws dark, so `tint` is a token resolved for the dark appearance. `fill`
    // none: white at 14 % (24 % under the pointer); a given fill stays as it is.
    NotchPillButton(std::string systemImage, const QString& label, const QColor& tint,
                    std::optional<QColor> fill, std::function<void()> action,
                    QWidget* parent = nullptr);

    const std::string& systemImage() const { return m_systemImage; }
    void setSystemImage(std::string systemImage);
    QString label() const { return toolTip(); }

    QSize sizeHint() const override;

    // The drawn circle's diameter; the widget leaves room around it for the hover growth.
    static constexpr int kDiameter = 22;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:

    std::string m_systemImage;
    QColor m_tint;
    std::optional<QColor> m_fill;
};

}  // namespace notch
