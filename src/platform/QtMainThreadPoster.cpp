#include "platform/QtMainThreadPoster.h"

#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

namespace platform {

namespace {

// A child whose Lifetime goes with its parent: Qt destroys the children of an object in the
// object's destructor, on the object's thread.
class LifetimeMarker final : public QObject {
public:
    explicit LifetimeMarker(QObject* parent) : QObject(parent) {}
    foundation::Lifetime lifetime;
};

}  // namespace

void QtMainThreadPoster::post(std::function<void()> job) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;  // the program is ending: nobody is left to run it
    QMetaObject::invokeMethod(application, std::move(job), Qt::QueuedConnection);
}

foundation::MainThreadPoster& mainThreadPoster() {
    static QtMainThreadPoster poster;
    return poster;
}

foundation::Lifetime::Handle lifetimeOf(QObject* object) {
    if (!object) return {};
    for (QObject* child : object->children()) {
        if (auto* marker = dynamic_cast<LifetimeMarker*>(child)) return marker->lifetime.handle();
    }
    return (new LifetimeMarker(object))->lifetime.handle();
}

}  // namespace platform
