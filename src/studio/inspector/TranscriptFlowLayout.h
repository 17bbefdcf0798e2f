#pragma once

#include <QLayout>
#include <QRectF>
#include <optional>
#include <span>
#include <vector>

namespace studio {

// Items flowed into lines like running text: each item keeps its natural size and goes after
// the one before it (`spacingX` after each), a new line starting when the next would pass the
// width limit (`spacingY` between lines). An item wider than the limit stands alone on its
// line and overflows it. The flow always claims the whole width it is offered; offered none,
// it lays out against 240.
struct TranscriptFlow {
    static constexpr double defaultWidth = 240;

    std::vector<QRectF> frames;  // top-leading at `origin`
    QSizeF size;                 // (width limit, height of the lines)

    static TranscriptFlow layOut(std::span<const QSizeF> items, std::optional<double> width,
                                 double spacingX, double spacingY, QPointF origin = {});
};

// The flow as a Qt layout: its height follows the width it is given.
class TranscriptFlowLayout : public QLayout {
public:
    TranscriptFlowLayout(double spacingX, double spacingY, QWidget* parent = nullptr);
    ~TranscriptFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    TranscriptFlow flow(std::optional<double> width, QPointF origin = {}) const;
    std::vector<QLayoutItem*> m_items;
    double m_spacingX;
    double m_spacingY;
};

}  // namespace studio
