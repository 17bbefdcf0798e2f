#pragma once

#include <cstdio>
#include <string>

// What the road tools found wrong: each problem printed on its own line as it is found, and
// counted for the tool's exit status.
namespace road_tool {

inline int problems = 0;

inline void expect(bool condition, const std::string& what) {
    if (condition) return;
    ++problems;
    std::printf("problem: %s\n", what.c_str());
}

}  // namespace road_tool
