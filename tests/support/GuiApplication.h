#pragma once

#include <QGuiApplication>

namespace test_support {

// Fonts and text layout need a QGuiApplication; tests that draw or lay out text with Qt make
// one on first use (offscreen under ctest), kept for the process.
inline void ensureGuiApplication() {
    if (QGuiApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kc_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

}  // namespace test_support
