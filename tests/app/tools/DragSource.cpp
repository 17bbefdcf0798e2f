// SPDX-License-Identifier: MIT
// Usage: kc_drag_source X Y FILE...
// A small window at (X, Y) that drags files out as a file manager does, for the desktop tests: a
// press inside it starts a drag of the FILEs as file URLs, offered for copying. It prints "ready"
// once it is on screen, and what the drop target answers over XDND as it arrives: "status
// accepted" or "status refused" whenever the target's answer to the pointer's position changes,
// and "finished accepted" or "finished refused" once the target has taken the drop (it has read
// the files by then, so the source may end). When the drag ends here it prints "dropped copy" or
// "dropped none"; the target may still be reading the files at that moment.

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <optional>
#include <xcb/xcb.h>
// Last: Xlib's macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Reads the target's XdndStatus and XdndFinished messages before Qt handles them.
class XdndWatch final : public QAbstractNativeEventFilter {
public:
    XdndWatch() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        Display* display = x11 ? x11->display() : nullptr;
        if (!display) return;
        m_status = XInternAtom(display, "XdndStatus", False);
        m_finished = XInternAtom(display, "XdndFinished", False);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        const bool accepted = (client->data.data32[1] & 1) != 0;
        if (m_status != 0 && client->type == m_status) {
            if (m_accepted != accepted) say(accepted ? "status accepted" : "status refused");
            m_accepted = accepted;
        } else if (m_finished != 0 && client->type == m_finished) {
            say(accepted ? "finished accepted" : "finished refused");
            m_accepted.reset();
        }
        return false;
    }

private:
    unsigned long m_status = 0;
    unsigned long m_finished = 0;
    std::optional<bool> m_accepted;
};

class DragSource final : public QWidget {
public:
    explicit DragSource(QList<QUrl> files) : m_files(std::move(files)) {
        setWindowTitle(QStringLiteral("Drag source"));
        setFixedSize(160, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 120, 60));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1 file(s)").arg(m_files.size()));
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(m_files);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        say(done == Qt::CopyAction ? "dropped copy" : "dropped none");
    }

private:
    QList<QUrl> m_files;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s X Y FILE...\n", argv[0]);
        return 2;
    }
    XdndWatch watch;
    application.installNativeEventFilter(&watch);
    QList<QUrl> files;
    for (int i = 3; i < argc; ++i) files << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
    DragSource window(files);
    window.move(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt());
    window.show();
    QTimer::singleShot(0, [] { say("ready"); });
    return QApplication::exec();
}
