#pragma once

#include <string_view>

namespace app {

// Prints a developer diagnostic marking a step of the launch, for the launch benchmark:
// "Launch: <step> at monotonic <T> s, <N> ms after the process started". The process start is
// the kernel's, so the time spent loading libraries before main() counts too. Prints only
// when KC_LAUNCH_TIMING is set in the environment.
void noteLaunchStep(std::string_view step);

}  // namespace app
