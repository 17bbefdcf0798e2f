#pragma once

// What the editor's view host tools share: the generated screenshot they show and the wait for
// the window to lay out and paint before its picture is taken.

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

namespace host_tool {

// A 1440 × 900 page: a title band, three coloured boxes and lines of text below.
inline QImage samplePage() {
    QImage page(1440, 900, QImage::Format_RGB32);
    page.fill(QColor(246, 246, 248));
    QPainter p(&page);
    p.fillRect(QRectF(0, 0, 1440, 90), QColor(60, 90, 160));
    const QColor boxes[] = {QColor(230, 80, 70), QColor(70, 170, 90), QColor(240, 190, 40)};
    for (int i = 0; i < 3; ++i) p.fillRect(QRectF(120 + 420 * i, 200, 360, 260), boxes[i]);
    p.setPen(QColor(200, 200, 210));
    for (int y = 560; y < 900; y += 18) p.drawLine(60, y, 1380, y);
    return page;
}

// Runs the event loop for `milliseconds`.
inline void settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace host_tool
