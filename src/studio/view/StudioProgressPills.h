#pragma once

#include <functional>
#include <string>

#include <QWidget>

class QLabel;
class QPushButton;

namespace ui {
class EditorProgressRing;
}

namespace studio {

// The progress of a share in the header: a ring, "<stage> 42%" and a cancel cross.
class SharePill : public QWidget {
    Q_OBJECT

public:
    SharePill(std::string stage, double progress, std::function<void()> onCancel, QWidget* parent = nullptr);
    QString text() const;
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_text;
    QPushButton* m_cancel;
};

// The progress of an export in the header: a ring, "Exporting 42%" and a cancel cross on a
// faint accent capsule, 32 points high.
class ExportProgressPill : public QWidget {
    Q_OBJECT

public:
    ExportProgressPill(double progress, std::function<void()> onCancel, QWidget* parent = nullptr);
    QString text() const;
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
    QPushButton* m_cancel;
};

}  // namespace studio
