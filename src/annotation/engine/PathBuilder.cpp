#include "annotation/engine/PathBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

#include "annotation/engine/ShapeProps.h"

namespace annotation {

namespace {

constexpr double kFullTurnRadians = 2 * std::numbers::pi;
constexpr double kUnbounded = std::numeric_limits<double>::infinity();
constexpr int kLengthChords = 16;
constexpr double kCloseTolerance = 0.000001;
constexpr double kCornerTolerance = 0.0001;

Vec bezierPoint(const Vec& p0, const Vec& c1, const Vec& c2, const Vec& p3, double t) {
    const double u = 1 - t;
    const double a = u * u * u;
    const double b = 3 * u * u * t;
    const double c = 3 * u * t * t;
    const double d = t * t * t;
    return {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y,
            1};
}

double bezierLength(const Vec& p0, const Vec& c1, const Vec& c2, const Vec& p3) {
    double total = 0;
    Vec previous = p0;
    for (int k = 1; k <= kLengthChords; ++k) {
        const Vec next = bezierPoint(p0, c1, c2, p3, static_cast<double>(k) / kLengthChords);
        total += previous.distance(next);
        previous = next;
    }
    return total;
}

// The drawn length of command i (i ≥ 1, not a move) from the previous command's point.
double commandLength(const std::vector<PathBuilder::Command>& commands, size_t i) {
    const PathBuilder::Command& command = commands[i];
    const Vec& from = commands[i - 1].point;
    if (command.kind == PathBuilder::Kind::cubic)
        return bezierLength(from, command.cp1, command.cp2, command.point);
    return from.distance(command.point);
}

struct CommandInfo {
    Vec tangentStart;
    Vec tangentEnd;
    double length = 0;
};

std::vector<std::optional<CommandInfo>> commandInfos(
    const std::vector<PathBuilder::Command>& commands) {
    std::vector<std::optional<CommandInfo>> infos(commands.size());
    for (size_t i = 1; i < commands.size(); ++i) {
        const PathBuilder::Command& command = commands[i];
        const Vec& p = commands[i - 1].point;
        const Vec& q = command.point;
        switch (command.kind) {
            case PathBuilder::Kind::move:
                break;
            case PathBuilder::Kind::line: {
                const Vec tangent = (p - q).unit();
                infos[i] = CommandInfo{tangent, tangent, p.distance(q)};
                break;
            }
            case PathBuilder::Kind::cubic:
                infos[i] = CommandInfo{(command.cp1 - p).unit(), (command.cp2 - q).unit(),
                                       bezierLength(p, command.cp1, command.cp2, q)};
                break;
        }
    }
    return infos;
}

struct DrawCommand {
    const PathBuilder::Command* command = nullptr;
    double offsetAmount = 0;
    double roundnessBefore = 0;
    double roundnessAfter = 0;
    std::optional<Vec> tangentToPrev;
    std::optional<Vec> tangentToNext;
};

// The index of the move that starts the subpath holding command i, if any.
std::optional<size_t> subpathMove(const std::vector<PathBuilder::Command>& commands, size_t i) {
    for (size_t k = i + 1; k-- > 0;) {
        if (commands[k].kind == PathBuilder::Kind::move) return k;
    }
    return std::nullopt;
}

double squaredLength(const Vec& v) { return v.x * v.x + v.y * v.y; }

std::vector<DrawCommand> drawCommands(const std::vector<PathBuilder::Command>& commands,
                                      double defaultOffset, double defaultRoundness) {
    const std::vector<std::optional<CommandInfo>> infos = commandInfos(commands);
    std::vector<DrawCommand> out(commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        const PathBuilder::Command& command = commands[i];
        const double offset = command.opts.offset.value_or(defaultOffset);
        const double roundness = command.opts.roundness.value_or(defaultRoundness);

        std::optional<size_t> neighbour;
        if (command.isClose) {
            if (const auto move = subpathMove(commands, i); move && *move + 1 < commands.size())
                neighbour = *move + 1;
        } else if (i + 1 < commands.size()) {
            neighbour = i + 1;
        }
        const std::optional<CommandInfo>& info = infos[i];
        const std::optional<CommandInfo> neighbourInfo =
            neighbour ? infos[*neighbour] : std::nullopt;

        double cornerRadius = 0;
        if (command.kind == PathBuilder::Kind::line && info && neighbourInfo &&
            commands[*neighbour].kind == PathBuilder::Kind::line) {
            const Vec& a = info->tangentEnd;
            const Vec& b = neighbourInfo->tangentStart;
            if (squaredLength(a) > 0.01 && squaredLength(b) > 0.01) {
                const double cosine = (a.x * b.x + a.y * b.y) / (a.length() * b.length());
                const double theta = std::acos(std::clamp(cosine, -1.0, 1.0));
                cornerRadius = roundness * (2 - 2 * theta / std::numbers::pi);
                cornerRadius = roundness >= 0 ? std::clamp(cornerRadius, 0.0, roundness)
                                              : std::clamp(cornerRadius, roundness, 0.0);
            }
        }

        const double ownLength = info ? info->length : kUnbounded;
        const double neighbourLength = neighbourInfo ? neighbourInfo->length : kUnbounded;
        const double limit = std::min(ownLength, neighbourLength);
        DrawCommand& draw = out[i];
        draw.command = &command;
        draw.offsetAmount =
            std::max(0.0, std::min(offset, std::max(0.0, (limit - 2 * cornerRadius) / 4)));
        draw.roundnessBefore = info ? std::min(info->length / 4, cornerRadius) : cornerRadius;
        draw.roundnessAfter =
            neighbourInfo ? std::min(neighbourInfo->length / 4, cornerRadius) : cornerRadius;
        if (info) draw.tangentToPrev = info->tangentEnd;
        if (neighbourInfo) draw.tangentToNext = neighbourInfo->tangentStart;
    }
    // The start of a closed subpath is the corner where it closes.
    for (size_t i = 0; i < commands.size(); ++i) {
        if (!commands[i].isClose) continue;
        if (const auto move = subpathMove(commands, i); move && *move != i) {
            out[*move].roundnessAfter = out[i].roundnessAfter;
        }
    }
    return out;
}

// The UTF-16 code units of UTF-8 text; a malformed sequence counts as U+FFFD.
std::u16string utf16Units(std::string_view text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else if (lead >= 0xE0) {
            extra = lead <= 0xEF ? 2 : -1;
            code = lead & 0x0F;
        } else if (lead >= 0xC2) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0x80) {
            extra = -1;
        }
        bool valid = extra >= 0 && i + extra < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (valid &&
            (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += extra + 1;
    }
    return out;
}

// The xorshift128 generator of the hand-drawn style, seeded by the code units of a text.
class SeededRandom {
public:
    explicit SeededRandom(std::string_view seed) {
        const std::u16string units = utf16Units(seed);
        for (size_t k = 0; k < units.size() + 63; ++k) {
            m_x ^= k < units.size() ? units[k] : 0u;
            step();
        }
    }

    // A value in [−1, 1).
    double next() {
        step();
        return static_cast<double>(static_cast<std::int32_t>(m_w)) / 2147483648.0;
    }

private:
    void step() {
        const std::uint32_t t = m_x ^ (m_x << 11);
        m_x = m_y;
        m_y = m_z;
        m_z = m_w;
        m_w = m_w ^ (m_w >> 19) ^ t ^ (t >> 8);
    }

    std::uint32_t m_x = 0;
    std::uint32_t m_y = 0;
    std::uint32_t m_z = 0;
    std::uint32_t m_w = 0;
};

bool differs(const Vec& a, const Vec& b) {
    return std::fabs(a.x - b.x) >= kCornerTolerance || std::fabs(a.y - b.y) >= kCornerTolerance;
}

Vec turnedBy(double x, double y, double cosPhi, double sinPhi) {
    return {x * cosPhi - y * sinPhi, x * sinPhi + y * cosPhi, 1};
}

}  // namespace

PathBuilder& PathBuilder::moveTo(double x, double y, double z, CommandOpts opts) {
    m_lastMoveToIdx = static_cast<int>(m_commands.size());
    m_commands.push_back({.kind = Kind::move, .point = {x, y, z}, .opts = opts});
    return *this;
}

PathBuilder& PathBuilder::lineTo(double x, double y, double z, CommandOpts opts) {
    m_commands.push_back({.kind = Kind::line, .point = {x, y, z}, .opts = opts});
    return *this;
}

PathBuilder& PathBuilder::arcTo(double rx, double ry, double xAxisRotation, ArcFlags flags,
                                double x, double y, double z, CommandOpts opts) {
    if (m_commands.empty()) return *this;
    const Vec p0 = m_commands.back().point;
    if (p0.x == x && p0.y == y) return *this;
    if (rx == 0 || ry == 0) return lineTo(x, y, z, opts);

    // Endpoint to centre parameterisation of an SVG arc, with out-of-range radii scaled up.
    const double cosPhi = std::cos(xAxisRotation);
    const double sinPhi = std::sin(xAxisRotation);
    const double hx = (p0.x - x) / 2;
    const double hy = (p0.y - y) / 2;
    const double x1 = cosPhi * hx + sinPhi * hy;
    const double y1 = -sinPhi * hx + cosPhi * hy;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
    double factor =
        denominator == 0
            ? 0
            : std::sqrt(std::max(0.0, (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / denominator));
    if (flags.largeArc == flags.sweep) factor = -factor;
    const double cx1 = factor * rx * y1 / ry;
    const double cy1 = -factor * ry * x1 / rx;
    const Vec center = turnedBy(cx1, cy1, cosPhi, sinPhi) + Vec{(p0.x + x) / 2, (p0.y + y) / 2, 1};
    const double theta1 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    double theta2 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
    if (flags.sweep && theta2 < theta1) theta2 += kFullTurnRadians;
    if (!flags.sweep && theta2 > theta1) theta2 -= kFullTurnRadians;

    bool first = true;
    for (const ArcCubic& piece : ellipseArcCubics(center, rx, ry, xAxisRotation, theta1, theta2)) {
        m_commands.push_back({.kind = Kind::cubic,
                              .cp1 = piece.control1,
                              .cp2 = piece.control2,
                              .point = piece.end,
                              .opts = first ? opts : CommandOpts{}});
        first = false;
    }
    return *this;
}

PathBuilder& PathBuilder::close() {
    if (!m_lastMoveToIdx || m_commands.empty()) return *this;
    const Vec start = m_commands[*m_lastMoveToIdx].point;
    Command& last = m_commands.back();
    if (std::fabs(start.x - last.point.x) <= kCloseTolerance &&
        std::fabs(start.y - last.point.y) <= kCloseTolerance) {
        last.isClose = true;
    } else {
        m_commands.push_back({.kind = Kind::line, .point = start, .isClose = true});
    }
    return *this;
}

Path PathBuilder::path() const {
    Path out;
    for (const Command& command : m_commands) {
        switch (command.kind) {
            case Kind::cubic:
                out.cubicTo(command.cp1, command.cp2, command.point);
                break;
            case Kind::line:
                out.lineTo(command.point);
                break;
            case Kind::move:
                out.moveTo(command.point);
                break;
        }
        if (command.isClose) out.close();
    }
    return out;
}

std::vector<Vec> PathBuilder::vertices(int samplesPerCurve) const {
    const int samples = std::max(1, samplesPerCurve);
    std::vector<Vec> out;
    for (size_t i = 0; i < m_commands.size(); ++i) {
        const Command& command = m_commands[i];
        if (command.kind != Kind::cubic || i == 0) {
            out.push_back(command.point);
            continue;
        }
        const Vec& from = m_commands[i - 1].point;
        for (int j = 1; j <= samples; ++j) {
            out.push_back(bezierPoint(from, command.cp1, command.cp2, command.point,
                                      static_cast<double>(j) / samples));
        }
    }
    return out;
}

std::vector<PathBuilder::DashedSegment> PathBuilder::dashedSegments(DashStyle style,
                                                                    double strokeWidth) const {
    std::vector<DashedSegment> out;
    for (size_t i = 1; i < m_commands.size(); ++i) {
        const Command& command = m_commands[i];
        if (command.kind == Kind::move) continue;
        const double length = commandLength(m_commands, i);
        if (!(length > 0)) continue;

        DashedSegment segment;
        segment.path.moveTo(m_commands[i - 1].point);
        if (command.kind == Kind::cubic) {
            segment.path.cubicTo(command.cp1, command.cp2, command.point);
        } else {
            segment.path.lineTo(command.point);
        }

        if (style == DashStyle::dashed || style == DashStyle::dotted) {
            const bool dashed = style == DashStyle::dashed;
            const double firstDash =
                dashed ? std::min(length * 0.25, strokeWidth * 2) : strokeWidth / 100;
            const double ratio = dashed ? 2 : 200;
            if (firstDash > 0) {
                // Half a dash is added at each end so that both ends carry one.
                const double total = length + firstDash;
                const double count = std::floor(total / firstDash / ratio);
                double dash = std::numeric_limits<double>::quiet_NaN();
                double gap = 0;
                if (dashed && count < 3) {
                    if (total / strokeWidth < 4) {
                        dash = total;
                        gap = 0;
                    } else {
                        dash = gap = total / 3;
                    }
                } else if (count >= 1) {
                    dash = total / count / ratio;
                    gap = (total - count * dash) / (count == 1 ? 1 : count - 1);
                }
                if (std::isfinite(dash) && std::isfinite(gap) && dash > 0) {
                    segment.dashes = {dash, std::max(gap, 0.0)};
                    segment.phase = -firstDash / 2;
                }
            }
        }
        out.push_back(std::move(segment));
    }
    return out;
}

void PathBuilder::addDrawPath(Path& path, double strokeWidth, std::string_view randomSeed,
                              std::optional<double> offset, std::optional<double> roundness,
                              int passes) const {
    const std::vector<DrawCommand> draws = drawCommands(
        m_commands, offset.value_or(strokeWidth / 3), roundness.value_or(strokeWidth * 2));
    for (int pass = 0; pass < passes; ++pass) {
        SeededRandom random(std::string(randomSeed) + std::to_string(pass));
        Vec moveJitter{0, 0, 1};
        for (const DrawCommand& draw : draws) {
            const Command& command = *draw.command;
            Vec jitter = moveJitter;
            if (!command.isClose) {
                const double r1 = random.next();
                const double r2 = random.next();
                const double r3 = random.next();
                const double norm = std::sqrt(r1 * r1 + r2 * r2);
                const double scale =
                    std::sqrt(std::fabs(r3)) * draw.offsetAmount / (norm == 0 ? 1 : norm);
                jitter = {r1 * scale, r2 * scale, 1};
            }
            if (command.kind == Kind::move) moveJitter = jitter;

            const Vec p = command.point + jitter;
            const Vec a = draw.tangentToNext && draw.roundnessAfter > 0
                              ? p - *draw.tangentToNext * draw.roundnessAfter
                              : p;
            const Vec b = draw.tangentToPrev && draw.roundnessBefore > 0
                              ? p + *draw.tangentToPrev * draw.roundnessBefore
                              : p;
            const bool rounded = differs(a, p) && differs(b, p);
            switch (command.kind) {
                case Kind::move:
                    path.moveTo(a);
                    break;
                case Kind::line:
                    if (rounded) {
                        path.lineTo(b);
                        path.quadTo(p, a);
                    } else {
                        path.lineTo(a);
                    }
                    break;
                case Kind::cubic:
                    if (rounded) {
                        path.cubicTo(command.cp1 + jitter, command.cp2 + jitter, p);
                        path.quadTo(p, a);
                    } else {
                        path.cubicTo(command.cp1 + jitter, command.cp2 + jitter, a);
                    }
                    break;
            }
        }
    }
}

}  // namespace annotation
