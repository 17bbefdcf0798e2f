#pragma once

#include <vector>

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;
class QPaintEvent;
class QString;
class QVBoxLayout;

// The building blocks of the settings pages: a page's card, the grouped form of its rows and a
// labelled row, in the ink of the surface they sit on.
namespace settings::form {

// The interface ink at `opacity` for the appearance `widget` shows.
QColor inkFor(const QWidget* widget, double opacity);
// Sets a label's text colour (nothing when it has it already).
void setTextColor(QLabel* label, const QColor& color);
// The interface font at a pixel size rounded to the nearest pixel.
QFont textFont(double pixels, QFont::Weight weight);

// A page: the rounded card of one section (filled and bordered in the embedded layout,
// bare in the notch).
class SettingsPage final : public QWidget {
public:
    SettingsPage(bool embedded, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_embedded;
};

// The grouped form of a page: its rows on one rounded card, hairlines between them.
class GroupedForm final : public QWidget {
public:
    explicit GroupedForm(QWidget* parent);
    void addRow(QWidget* row);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* m_layout;
    std::vector<QWidget*> m_holders;
};

GroupedForm* formOf(QWidget* form);

// The leading text of a row, added to `row`'s layout: the title and, 3 below it, smaller lines
// that wrap onto as many lines as their words need at the row's width (never cut off), each
// label exactly as high as its text, the block in the middle of the row's height. The labels
// are appended to `labels`, the title first.
QVBoxLayout* rowText(QWidget* row, const QString& title, const std::vector<QString>& details,
                     std::vector<QLabel*>& labels);

// A labelled row: title (and a smaller second line) at the leading side, `value` trailing. The
// labels join `primary` and `secondary`, whose colours follow the appearance.
QWidget* labelledRow(const QString& title, const QString& detail, QWidget* value, std::vector<QLabel*>& primary,
                     std::vector<QLabel*>& secondary);

}  // namespace settings::form
