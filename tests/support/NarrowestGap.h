// How close a row of widgets lets two of its items come: the row's layout is laid out as
// narrow as it allows and the space between the two measured.
#pragma once

#include <QLayout>
#include <QWidget>

namespace testing_support {

// `before` and `after` are widgets of `row`, children of one parent.
inline int narrowestGap(QLayout* row, const QWidget* before, const QWidget* after)
{
    const QRect at = row->geometry();
    row->setGeometry(QRect(at.topLeft(), QSize(row->minimumSize().width(), at.height())));
    return after->x() - (before->x() + before->width());
}

}  // namespace testing_support
