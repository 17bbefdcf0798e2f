#pragma once

#include <functional>
#include <string>

#include <QWidget>

class QLabel;
class QPushButton;

namespace ui {
class EditorProgressRing;
class RollingText;
}

namespace studio {

// The progress of a share in the header: a ring, "<stage> 42%" and a cancel cross. The header
// keeps one while the share runs and moves it on in place, so a click on the cross that
// straddles a report still lands.
class SharePill : public QWidget {
    Q_OBJECT

public:
    SharePill(std::string stage, double progress, std::function<void()> onCancel, QWidget* parent = nullptr);
    void setProgress(const std::string& stage, double progress);
    QString text() const;
    ui::RollingText* textView() const { return m_text; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    ui::EditorProgressRing* m_ring;
    ui::RollingText* m_text;
    QPushButton* m_cancel;
};

// The progress of an export in the header: a ring, "Exporting 42%" and a cancel cross on a
// faint accent capsule, 32 points high. Moved on in place while the export runs.
class ExportProgressPill : public QWidget {
    Q_OBJECT

public:
    ExportProgressPill(double progress, std::function<void()> onCancel, QWidget* parent = nullptr);
    void setProgress(double progress);
    QString text() const;
    ui::RollingText* textView() const { return m_text; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::EditorProgressRing* m_ring;
    ui::RollingText* m_text;
    QPushButton* m_cancel;
};

}  // namespace studio
