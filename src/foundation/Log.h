#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace foundation::log {

// A condition the user is not told about: goes to the system log (standard error here) with
// the prefix "[Kestrel Capture] ".
void notice(std::string_view message);

// A developer diagnostic: printed to standard error as it stands, without a prefix. Nothing
// the program logs goes to standard output.
void diagnostic(std::string_view message);

// Marks intervals of work for profiling, under a subsystem and a category. Its events go to
// standard error only while KC_SIGNPOSTS is set in the environment (and to a test's sink), so
// everyday work leaves the log quiet. Any thread.
class Signposter {
public:
    using IntervalId = std::uint64_t;

    Signposter(std::string subsystem, std::string category);

    // Opens the interval `name` under a fresh exclusive identifier.
    IntervalId beginInterval(std::string_view name);
    // Closes it; an interval already closed (or never opened) ends with
    // "[Error] Interval already ended".
    void endInterval(std::string_view name, IntervalId id);

private:
    void event(std::string_view kind, std::string_view name, IntervalId id,
               std::string_view message = {});

    std::string m_subsystem;
    std::string m_category;
    std::mutex m_lock;
    IntervalId m_next = 1;          // guarded by m_lock
    std::set<IntervalId> m_open;    // guarded by m_lock
};

enum class Channel { Notice, Diagnostic, Signpost };
// Tests capture what is logged: while a sink is set, lines go to it instead (the notice's
// prefix included). Pass an empty function to restore the default.
using Sink = std::function<void(Channel, std::string_view line)>;
void setSinkForTesting(Sink sink);

}  // namespace foundation::log
