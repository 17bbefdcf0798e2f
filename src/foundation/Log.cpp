#include "foundation/Log.h"

#include <cstdio>
#include <cstdlib>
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
    static const bool signposts = std::getenv("KC_SIGNPOSTS") != nullptr;
    if (channel == Channel::Signpost && !signposts) return;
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

Signposter::Signposter(std::string subsystem, std::string category)
    : m_subsystem(std::move(subsystem)), m_category(std::move(category)) {}

Signposter::IntervalId Signposter::beginInterval(std::string_view name) {
    IntervalId id = 0;
    {
        std::lock_guard guard(m_lock);
        id = m_next++;
        m_open.insert(id);
    }
    event("begin", name, id);
    return id;
}

void Signposter::endInterval(std::string_view name, IntervalId id) {
    bool wasOpen = false;
    {
        std::lock_guard guard(m_lock);
        wasOpen = m_open.erase(id) > 0;
    }
    event("end", name, id, wasOpen ? std::string_view{} : "[Error] Interval already ended");
}

void Signposter::event(std::string_view kind, std::string_view name, IntervalId id,
                       std::string_view message) {
    std::string line = "[" + m_subsystem + ":" + m_category + "] " + std::string(kind) + " " +
                       std::string(name) + " #" + std::to_string(id);
    if (!message.empty()) line += " " + std::string(message);
    emit(Channel::Signpost, line);
}

void setSinkForTesting(Sink sink) {
    std::lock_guard lock(logMutex());
    currentSink() = std::move(sink);
}

}  // namespace foundation::log
