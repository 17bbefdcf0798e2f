#include "app/LaunchTiming.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <unistd.h>

#include "foundation/Log.h"

namespace app {

namespace {

double clockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Seconds since the kernel started this process, to its clock tick (10 ms); negative when
// /proc can't tell.
double secondsSinceProcessStart() {
    std::FILE* stat = std::fopen("/proc/self/stat", "r");
    if (!stat) return -1;
    char buffer[1024] = {};
    const size_t length = std::fread(buffer, 1, sizeof buffer - 1, stat);
    std::fclose(stat);
    buffer[length] = 0;
    // Field 22, the start time in ticks since boot, counted after the command name (field 2),
    // which ends with the last ')'.
    const char* field = std::strrchr(buffer, ')');
    if (!field) return -1;
    unsigned long long startTicks = 0;
    if (std::sscanf(field + 2,
                    "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d "
                    "%llu",
                    &startTicks) != 1) {
        return -1;
    }
    return clockSeconds(CLOCK_BOOTTIME) - double(startTicks) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace

void noteLaunchStep(std::string_view step) {
    // Only a measuring run wants these lines; an everyday start prints nothing.
    static const bool measuring = std::getenv("KC_LAUNCH_TIMING") != nullptr;
    if (!measuring) return;
    char figures[96];
    std::snprintf(figures, sizeof figures, " at monotonic %.3f s, %.0f ms after the process started",
                  clockSeconds(CLOCK_MONOTONIC), secondsSinceProcessStart() * 1000);
    foundation::log::diagnostic("Launch: " + std::string(step) + figures);
}

}  // namespace app
