#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <string>

class QVBoxLayout;

namespace studio {

// A labelled row that opens and closes the content under it: a chevron turning from the side
// to down and the label (13, primary). The owner keeps the open state: a click only reports
// the wish through `onToggle`, and `setOpen` shows or hides the content. Disabled, it can't be
// opened and its content can't be used.
class InspectorDisclosure : public QWidget {
    Q_OBJECT

public:
    InspectorDisclosure(const std::string& title, bool isOpen, QWidget* parent = nullptr);

    std::function<void(bool)> onToggle;
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    // The content goes under the label, 10 below it.
    void addWidget(QWidget* widget);
    QAbstractButton* header() const { return m_header; }
    QWidget* content() const { return m_content; }

private:
    bool m_open;
    QAbstractButton* m_header;
    QWidget* m_content;
    QVBoxLayout* m_contentStack;
};

}  // namespace studio
