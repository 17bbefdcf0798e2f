#pragma once

#include <QSizeF>
#include <QUuid>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/editor/look/TiltPreset.h"
#include "foundation/JsonCoding.h"
#include "motion/MotionCard.h"

namespace motion {

// Easing of the camera moves between shots (applied by the frame renderer).
enum class MotionFeel { smooth, snappy };
// Length of each move between two shots: 0.7, 1.0 or 1.5 s.
enum class MotionPace { quick, normal, slow };
// The film's frame shape.
enum class MotionShape { look, wide, square, portrait, tall };
// How the camera enters the first shot.
enum class MotionOpening { none, rise, zoom, flip };
// How the film leaves the last shot.
enum class MotionEnding { none, fall, zoomOut, fade };

// One stop of the camera: where it aims, how close, at which tilt, and for how long.
struct MotionShot {
    QUuid id = QUuid::createUuid();
    // The point aimed at, in unit coordinates of the screenshot: x from the left, y from the
    // top, each 0…1.
    annotation::UnitPoint focus{0.5, 0.5};
    double zoom = 1;
    annotation::TiltPreset angle = annotation::TiltPreset::flat;
    double hold = 1;          // seconds the camera rests; at least 0.1 counts
    std::string title;        // caption while on the shot; blank means none
    bool holdsStill = false;  // never drifts, whatever the plan says

    bool operator==(const MotionShot&) const = default;
};

// The description of a Motion film: the shots in playing order and everything around them.
// A plain value; every timing rule of the film lives here as a pure function of it, safe on
// any thread. Times and lengths are seconds on the film's own clock (0 at the first frame).
struct MotionPlan {
    std::vector<MotionShot> shots;
    MotionFeel feel = MotionFeel::smooth;
    MotionPace pace = MotionPace::normal;
    bool drifts = true;
    MotionOpening opening = MotionOpening::rise;
    MotionEnding ending = MotionEnding::none;
    MotionCard intro;
    MotionCard outro;
    MotionShape shape = MotionShape::look;
    std::optional<double> beat;  // seconds per beat; lengths snap to whole beats when > 0

    bool operator==(const MotionPlan&) const = default;

    // The default film: four shots (whole picture on the hero tilt, two close-ups from the
    // left and the right, the whole picture flat), made once on first use.
    static const MotionPlan& standard();

    // A length made a whole number of beats (at least one), rounding halves away from zero;
    // unchanged without a beat.
    double snapped(double length) const;
    // 0 for a skipped card, else at least 0.8 s, snapped.
    double cardDuration(const MotionCard& card) const;
    double introDuration() const { return cardDuration(intro); }
    double outroDuration() const { return cardDuration(outro); }
    double openingDuration() const;
    double holdDuration(const MotionShot& shot) const;
    double moveDuration() const;
    // 1.0 s for any ending, never snapped.
    double endingDuration() const;
    double shotsDuration() const;
    // Opening, shots and ending: the stretch between the cards. 0 without shots.
    double cameraDuration() const;
    // The length of the film; 0 without shots, whatever the cards say.
    double totalDuration() const;
    // When the camera arrives at shot `index` and begins to hold. An index past the last shot
    // counts every shot and one more move.
    double startTime(std::size_t index) const;
};

// What the inspector's controls let a shot and a card be. A stored value outside its range is
// held to it when read, so a damaged file can't ask for an endless film.
struct MotionRange {
    double lo = 0;
    double hi = 1;
    // `value` held to lo…hi; lo for a value that is not a number.
    double held(double value) const;
};
inline constexpr MotionRange kShotZoomRange{1.0, 2.5};
inline constexpr MotionRange kShotHoldRange{0.3, 4.0};     // seconds
inline constexpr MotionRange kCardDurationRange{1.0, 6.0};  // seconds

// The seconds of one move at a pace, before snapping.
double moveLength(MotionPace pace);

// The screenshot's look adapted for a film of this shape: the default backdrop for a look
// without one, the shape's aspect ratio, and the flat camera (the shots supply all tilt).
annotation::AnnotationBackgroundSettings backgroundSettings(
    MotionShape shape, const annotation::AnnotationBackgroundSettings& look);
// The same for a screenshot of `imageSize`: a film in the look's own shape ("Auto") keeps a
// shape video players and sharing sites take, from 9:16 to 16:9; a picture far taller or wider
// than that (a long scrolling capture) gets the nearer of the two.
annotation::AnnotationBackgroundSettings backgroundSettings(
    MotionShape shape, const annotation::AnnotationBackgroundSettings& look, QSizeF imageSize);

}  // namespace motion

template <>
struct foundation::json::EnumNames<motion::MotionFeel> {
    using T = motion::MotionFeel;
    static constexpr std::array cases{std::pair{T::smooth, "smooth"},
                                      std::pair{T::snappy, "snappy"}};
};

template <>
struct foundation::json::EnumNames<motion::MotionPace> {
    using T = motion::MotionPace;
    static constexpr std::array cases{std::pair{T::quick, "quick"}, std::pair{T::normal, "normal"},
                                      std::pair{T::slow, "slow"}};
};

template <>
struct foundation::json::EnumNames<motion::MotionShape> {
    using T = motion::MotionShape;
    static constexpr std::array cases{
        std::pair{T::look, "look"}, std::pair{T::wide, "wide"}, std::pair{T::square, "square"},
        std::pair{T::portrait, "portrait"}, std::pair{T::tall, "tall"}};
};

template <>
struct foundation::json::EnumNames<motion::MotionOpening> {
    using T = motion::MotionOpening;
    static constexpr std::array cases{std::pair{T::none, "none"}, std::pair{T::rise, "rise"},
                                      std::pair{T::zoom, "zoom"}, std::pair{T::flip, "flip"}};
};

template <>
struct foundation::json::EnumNames<motion::MotionEnding> {
    using T = motion::MotionEnding;
    static constexpr std::array cases{std::pair{T::none, "none"}, std::pair{T::fall, "fall"},
                                      std::pair{T::zoomOut, "zoomOut"}, std::pair{T::fade, "fade"}};
};
