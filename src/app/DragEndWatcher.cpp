#include "app/DragEndWatcher.h"

#include <QCoreApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace app {

DragEndWatcher& DragEndWatcher::shared() {
    static DragEndWatcher watcher;
    return watcher;
}

DragEndWatcher::DragEndWatcher() = default;

DragEndWatcher::~DragEndWatcher() {
    if (m_isWatching && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

void DragEndWatcher::watch(std::function<void()> onEnd) {
    finish();
    m_onEnd = std::move(onEnd);
    m_isWatching = true;
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

void DragEndWatcher::finish() {
    if (m_isWatching && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    m_isWatching = false;
    if (auto onEnd = std::exchange(m_onEnd, {})) onEnd();
}

bool DragEndWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        finish();
    }
    return QObject::eventFilter(watched, event);
}

std::unique_ptr<QMimeData> dragItemProvider(const std::filesystem::path& file,
                                            const std::function<void()>& onStart,
                                            std::function<void()> onEnd,
                                            DragEndWatcher& watcher) {
    if (onStart) onStart();
    watcher.watch(std::move(onEnd));
    auto data = std::make_unique<QMimeData>();
    const QFileInfo info(QString::fromStdString(file.string()));
    if (info.isFile() && info.isReadable()) {
        data->setUrls({QUrl::fromLocalFile(info.absoluteFilePath())});
    }
    return data;
}

void dragFile(QWidget& source, const std::filesystem::path& file, std::function<void()> onStart,
              std::function<void()> onEnd) {
    auto* drag = new QDrag(&source);
    drag->setMimeData(dragItemProvider(file, onStart, std::move(onEnd)).release());
    // Returns when the drag is over, also after a drop in another program, which the
    // program sees no button release of.
    drag->exec(Qt::CopyAction);
    DragEndWatcher::shared().finish();
}

}  // namespace app
