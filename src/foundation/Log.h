#pragma once

#include <functional>
#include <string_view>

namespace foundation::log {

// A condition the user is not told about: goes to the system log (standard error here) with
// the prefix "[Kestrel Capture] ".
void notice(std::string_view message);

// A developer diagnostic: printed to standard error as it stands, without a prefix. Nothing
// the program logs goes to standard output.
void diagnostic(std::string_view message);

enum class Channel { Notice, Diagnostic };
// Tests capture what is logged: while a sink is set, lines go to it instead (the notice's
// prefix included). Pass an empty function to restore the default.
using Sink = std::function<void(Channel, std::string_view line)>;
void setSinkForTesting(Sink sink);

}  // namespace foundation::log
