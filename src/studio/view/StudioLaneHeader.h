#pragma once

#include <string>

#include <QWidget>

namespace studio {

// The icon that names a timeline lane: the symbol centred on a clear area the caller sizes, in
// the secondary text colour. Hovering shows the title; accessibility reads the title, not the
// symbol.
class StudioLaneHeader final : public QWidget {
    Q_OBJECT

public:
    StudioLaneHeader(std::string symbol, std::string title, QWidget* parent = nullptr);

    [[nodiscard]] const std::string& symbol() const { return m_symbol; }
    [[nodiscard]] const std::string& title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    std::string m_title;
};

}  // namespace studio
