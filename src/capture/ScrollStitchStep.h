#pragma once

#include <iosfwd>
#include <string>

namespace capture {

// What adding one frame to a scrolling capture did to the stitched picture.
struct ScrollStitchStep {
    enum class Kind {
        grew,       // the canvas grew by `rows`
        shrank,     // the page moved back up; the canvas lost `rows`
        started,    // the first frame was accepted (reported by the worker only)
        unchanged,  // the page did not move, or a move back up was too large to apply
        lost,       // no trustworthy match with the last frame; the canvas is as before
        full,       // the page moved down but appending would pass the height limit
    };

    Kind kind = Kind::unchanged;
    int rows = 0;  // the payload of grew and shrank; 0 for every other kind

    static ScrollStitchStep grew(int rows) { return {Kind::grew, rows}; }
    static ScrollStitchStep shrank(int rows) { return {Kind::shrank, rows}; }
    static ScrollStitchStep started() { return {Kind::started, 0}; }
    static ScrollStitchStep unchanged() { return {Kind::unchanged, 0}; }
    static ScrollStitchStep lost() { return {Kind::lost, 0}; }
    static ScrollStitchStep full() { return {Kind::full, 0}; }

    friend bool operator==(const ScrollStitchStep&, const ScrollStitchStep&) = default;
};

// The printed form used by the scrolling capture's debug log: the case name, and for grew and
// shrank the row count in parentheses ("grew(42)", "lost").
std::string toString(const ScrollStitchStep& step);
std::ostream& operator<<(std::ostream& out, const ScrollStitchStep& step);

}  // namespace capture
