#pragma once

#include <QApplication>

namespace bench_support {

// The application of a benchmark that draws widgets, on the offscreen platform: made on the first
// call, named `name` (a string literal: the application keeps it), and never destroyed: Qt's
// input devices and caches outlive main, and an application ended among the static destructors
// crashes the benchmark at exit.
inline QApplication& offscreenApplication(const char* name) {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace bench_support
