#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "annotation/engine/Path.h"
#include "annotation/engine/Vec.h"

namespace annotation {

enum class DashStyle;

// Records a path as commands whose points carry drawing options, and converts it three ways:
// a plain `Path` (solid strokes and fills), separately dashed segments (dashed and dotted
// styles) and a hand-drawn path with rounded corners and seeded jitter (the draw style). It
// also turns SVG elliptical arcs into cubics and samples the path into points. One builder per
// path; conversions read the commands and never change them.
class PathBuilder {
public:
    // Per-point options of the hand-drawn conversion; absent values take its defaults.
    struct CommandOpts {
        std::optional<double> offset;     // jitter radius at this point
        std::optional<double> roundness;  // corner radius at this point
        bool operator==(const CommandOpts&) const = default;
    };

    enum class Kind { cubic, move, line };

    struct Command {
        Kind kind = Kind::move;
        Vec cp1;  // controls of a cubic; unused otherwise
        Vec cp2;
        Vec point;             // end point; z is carried along and ignored by every conversion
        bool isClose = false;  // the command ends its subpath
        CommandOpts opts;
        bool operator==(const Command&) const = default;
    };

    // One command's segment with its dash pattern: `dashes` is empty for a solid segment,
    // else a dash length and a gap length; `phase` is negative (half a dash before the start).
    struct DashedSegment {
        Path path;
        std::vector<double> dashes;
        double phase = 0;
    };

    PathBuilder& moveTo(double x, double y, double z = 1, CommandOpts opts = {});
    PathBuilder& lineTo(double x, double y, double z = 1, CommandOpts opts = {});
    // An elliptical arc from the current point to (x, y) as one to four cubics; a zero radius
    // gives a line, an end equal to the current point (or no commands) gives nothing.
    // `xAxisRotation` is in radians.
    PathBuilder& arcTo(double rx, double ry, double xAxisRotation, ArcFlags flags, double x,
                       double y, double z = 1, CommandOpts opts = {});
    // Closes the current subpath: marks the last command when it already ends at the
    // subpath's start, else appends a closing line to it. Nothing without a move.
    PathBuilder& close();

    const std::vector<Command>& commands() const { return m_commands; }
    std::optional<int> lastMoveToIdx() const { return m_lastMoveToIdx; }

    // The plain conversion: every command as it stands, options ignored.
    Path path() const;
    // Moves and lines give their points; each cubic gives `samplesPerCurve` points along it
    // (at least one).
    std::vector<Vec> vertices(int samplesPerCurve) const;
    // One segment per drawn command of positive length, each with the dash pattern of `style`
    // fitted to its length.
    std::vector<DashedSegment> dashedSegments(DashStyle style, double strokeWidth) const;
    // Appends the hand-drawn rendering, `passes` times, to `path`. Pass p jitters with a
    // generator seeded by `randomSeed` (UTF-8; seeded by its UTF-16 code units) followed by
    // the digits of p, so the same builder, seed and passes always give the same path. Absent
    // `offset` and `roundness` default to strokeWidth / 3 and strokeWidth × 2.
    void addDrawPath(Path& path, double strokeWidth, std::string_view randomSeed,
                     std::optional<double> offset, std::optional<double> roundness,
                     int passes) const;

private:
    std::vector<Command> m_commands;
    std::optional<int> m_lastMoveToIdx;
};

}  // namespace annotation
