#pragma once

#include <functional>

#include "foundation/BackgroundTask.h"

class QObject;

namespace platform {

// The program's MainThreadPoster: each closure becomes a queued call on the application
// object, so it runs from the main thread's Qt event loop in the order posted. Posts made
// while no QCoreApplication exists (before it is made, or after it went) are dropped. Keeps no
// state, so one instance serves the whole program.
class QtMainThreadPoster final : public foundation::MainThreadPoster {
public:
    // Any thread.
    void post(std::function<void()> job) override;
};

// The poster every background job of the program reports through; it lives until the
// process ends, so it outlives every queue.
foundation::MainThreadPoster& mainThreadPoster();

// A Lifetime handle that ends when `object` is destroyed, for completions whose receiver is a
// QObject passed in by a caller. Null `object`: a handle that is never alive. Call on the
// object's thread (the main thread); repeated calls share one marker child of the object.
foundation::Lifetime::Handle lifetimeOf(QObject* object);

}  // namespace platform
