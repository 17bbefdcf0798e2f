#pragma once

#include <QImage>
#include <optional>

#include "studio/document/StudioColorGrade.h"

namespace studio::render {

// Every field's magnitude below 0.001: grading leaves the picture as it is.
bool isNeutral(const StudioColorGrade& grade);

// The named camera looks the inspector offers as tiles, in tile order.
enum class StudioCameraLook { natural, bright, warm, cool, punchy, mono };
StudioColorGrade grade(StudioCameraLook look);
// The first look whose four values each lie within 0.005 of `grade`; none for a custom grade.
std::optional<StudioCameraLook> cameraLookMatching(const StudioColorGrade& grade);

// The grade as pixel arithmetic on 8-bit sRGB values: a gamma curve (power 2^−brightness),
// then one affine colour matrix for saturation (Rec. 709 luma), contrast about 0.5 and warmth,
// then a clamp to 0…1. Built once per grade; applying it is one table look-up and one matrix per
// pixel. Shared by the export's graders and the player's live grade, so they agree.
class StudioColorGradeChain {
public:
    explicit StudioColorGradeChain(const StudioColorGrade& grade);

    // The graded picture into `out` (resized when its size differs). Alpha is kept; colour is
    // graded on unpremultiplied values. `source` in any format; `out` ends ARGB32 premultiplied.
    void apply(const QImage& source, QImage& out) const;
    // One unpremultiplied sRGB colour (0…1 each), for previews and tests.
    void applyToColor(double rgb[3]) const;

private:
    bool m_neutral = true;
    float m_gamma[256]{};  // sRGB byte → value after the gamma curve, 0…1
    float m_matrix[3][4]{};  // rows: r', g', b' = m·(r, g, b, 1)
};

// Grades the frames of one picture stream (the screen or the camera) for one compositor: a
// neutral grade answers the source itself, and with `cacheable` a repeat of the very same source
// frame (same QImage object, compared by cacheKey(), never by pixels) and an equal grade answers
// the previous result without grading again. One thread at a time.
class StudioColorGrader {
public:
    enum class Caching { cacheable, uncached };

    QImage grade(const QImage& source, Caching caching, const StudioColorGrade& grade);

private:
    struct Last {
        QImage source;  // held so its cacheKey() stays unique
        StudioColorGrade grade;
        QImage output;
    };
    std::optional<Last> m_last;
    QImage m_output;  // written again when nobody else holds it
};

}  // namespace studio::render
