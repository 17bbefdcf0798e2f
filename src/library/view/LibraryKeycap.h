#pragma once

#include <QString>
#include <QWidget>

namespace library {

// One key of a keyboard shortcut as a small key cap: the key's text on a faint rounded plate
// with a hairline edge that fades downwards. At least kMinimumSize, wider for a longer text
// (5 pt each side of it), and never stretched or squeezed by its layout.
class LibraryKeycap final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kMinimumSize{18, 17};
    static constexpr double kPadding = 5;

    explicit LibraryKeycap(QString key, QWidget* parent = nullptr);

    const QString& key() const { return m_key; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_key;
};

}  // namespace library
