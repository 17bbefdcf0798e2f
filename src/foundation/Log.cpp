#include "foundation/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace foundation::log {

namespace {

constexpr std::string_view kNoticePrefix = "[Kestrel Capture] ";

// One lock for the sink and the stream, so lines from different threads never interleave
// and a test's sink is called by one thread at a time.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

Sink& currentSink() {  // guarded by logMutex()
    static Sink sink;
    return sink;
}

void emit(Channel channel, std::string_view line) {
    std::lock_guard lock(logMutex());
    if (const Sink& sink = currentSink()) {
        sink(channel, line);
        return;
    }
    // Both channels go to standard error: standard output stays free for what a command
    // prints on purpose.
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void notice(std::string_view message) {
    std::string line(kNoticePrefix);
    line += message;
    emit(Channel::Notice, line);
}

void diagnostic(std::string_view message) {
    emit(Channel::Diagnostic, message);
}

void setSinkForTesting(Sink sink) {
    std::lock_guard lock(logMutex());
    currentSink() = std::move(sink);
}

}  // namespace foundation::log
