#pragma once

#include <QColor>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "annotation/engine/AnnotationSwatch.h"
#include "foundation/JsonCoding.h"

class QSizeF;

namespace annotation {

struct AnnotationBackgroundMetrics;

// A point in unit coordinates of a filled rectangle: (0, 0) is its top leading corner, (1, 1)
// its bottom trailing one. Compared exactly (QPointF compares with a tolerance).
struct UnitPoint {
    double x = 0;
    double y = 0;
    bool operator==(const UnitPoint&) const = default;
};

// An sRGB backdrop colour, components 0 to 1. Identified in lists by `id`.
struct AnnotationBackgroundColor {
    std::string id;
    std::string title;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const AnnotationBackgroundColor& other) const;

    // The solid colour made from a colour the user picked: its sRGB components, always opaque,
    // id "custom", title "Custom"; an invalid colour gives black.
    static AnnotationBackgroundColor fromCustomColor(const QColor& picked);
};

// A linear gradient across the filled rectangle, from `startPoint` to `endPoint`.
struct AnnotationBackgroundGradient {
    std::string id;
    std::string title;
    std::vector<AnnotationBackgroundColor> colors;  // stops from start to end, evenly spaced
    UnitPoint startPoint;
    UnitPoint endPoint;

    bool operator==(const AnnotationBackgroundGradient& other) const;

    // The 30 built-in gradients in the order the backdrop picker shows them; "aurora" first
    // and "midnight" last are the fallbacks of other parts. Made once, any thread.
    static const std::vector<AnnotationBackgroundGradient>& presets();
};

// A wallpaper picture, built in or picked by the user, by its file.
struct AnnotationCustomWallpaper {
    std::filesystem::path url;
    bool operator==(const AnnotationCustomWallpaper&) const = default;
};

// What fills the backdrop: a solid colour, a gradient, a wallpaper picture, or nothing.
class AnnotationBackgroundStyle {
public:
    enum class Kind { solid, gradient, customWallpaper, none };

    AnnotationBackgroundStyle() = default;  // none
    static AnnotationBackgroundStyle none() { return {}; }
    static AnnotationBackgroundStyle solid(AnnotationBackgroundColor color);
    static AnnotationBackgroundStyle gradient(AnnotationBackgroundGradient gradient);
    static AnnotationBackgroundStyle customWallpaper(AnnotationCustomWallpaper wallpaper);

    Kind kind() const;
    bool isNone() const { return kind() == Kind::none; }
    // The payload of the matching case, null for the others.
    const AnnotationBackgroundColor* solidColor() const;
    const AnnotationBackgroundGradient* gradientValue() const;
    const AnnotationCustomWallpaper* wallpaper() const;

    bool operator==(const AnnotationBackgroundStyle&) const = default;

private:
    std::variant<std::monostate, AnnotationBackgroundColor, AnnotationBackgroundGradient,
                 AnnotationCustomWallpaper>
        m_value;
};

enum class AnnotationBackgroundAlignment {
    topLeading,
    top,
    topTrailing,
    leading,
    center,
    trailing,
    bottomLeading,
    bottom,
    bottomTrailing
};

enum class AnnotationBackgroundAspectRatio {
    automatic,  // stored as "auto"
    square,
    fourThree,
    threeTwo,
    sixteenNine,
    fourFive,
    nineSixteen,
    linkPreview,
    productHunt
};

// The target width over height of an aspect, none for `auto`.
std::optional<double> ratio(AnnotationBackgroundAspectRatio aspect);

enum class AnnotationProgressiveBlurMode { radial, directional };
enum class AnnotationProgressiveBlurEdgeMode { clipped, bleed };
enum class AnnotationShadowStyle { soft, long_, glow, crisp };  // `long_` is stored as "long"
enum class AnnotationWindowFrame { none, window, browser, macBook };
enum class AnnotationWindowFrameTone { light, dark, automatic };  // `automatic` is stored as "auto"

// The tilt camera that looks at the card (the projection reading it lives in
// AnnotationCameraProjection). Angles in degrees, pan as fractions of the canvas.
struct AnnotationCameraSettings {
    double panX = 0;
    double panY = 0;
    double tiltXDegrees = 0;
    double tiltYDegrees = 0;
    double rotationXDegrees = 0;
    double rotationYDegrees = 0;
    double rollDegrees = 0;
    double fieldOfViewDegrees = 24;
    double zoom = 1;
    // 2 is the current camera model; a camera stored without a version reads as 1 (legacy
    // shear model, neutral field of view 45).
    std::int64_t projectionVersion = 2;

    bool operator==(const AnnotationCameraSettings&) const = default;

    // Any pan, angle or zoom off its rest value by more than 0.0001 (NaN counts as off).
    bool isActive() const;
    // Everything at rest, the field of view included (24, or 45 for version 1 and below).
    bool isNeutral() const;
};

struct AnnotationScreenshotBorderSettings {
    bool isEnabled = false;
    AnnotationSwatch color{"white", "White", 0.96, 0.96, 0.96, 1};
    double thickness = 0.012;  // fraction of the screenshot's shorter side
    double opacity = 1;

    bool operator==(const AnnotationScreenshotBorderSettings& other) const;
};

struct AnnotationProgressiveBlurSettings {
    bool isEnabled = false;
    AnnotationProgressiveBlurEdgeMode edgeMode = AnnotationProgressiveBlurEdgeMode::bleed;
    AnnotationProgressiveBlurMode mode = AnnotationProgressiveBlurMode::radial;
    double strength = 18;
    double falloff = 0.55;
    double focusSize = 0.45;
    UnitPoint focusPosition{0.5, 0.5};
    double directionDegrees = 0;

    bool operator==(const AnnotationProgressiveBlurSettings&) const = default;
};

struct AnnotationWatermarkColor {
    double red = 0.9;
    double green = 0.9;
    double blue = 0.9;
    double alpha = 1;
    bool operator==(const AnnotationWatermarkColor&) const = default;
};

// Kept with the look and stored with it; nothing draws it.
struct AnnotationWatermarkSettings {
    bool isEnabled = false;
    std::string text;
    double density = 4;
    double fontSize = 72;
    double rotationDegrees = 45;
    double opacity = 0.18;
    AnnotationWatermarkColor color;

    bool operator==(const AnnotationWatermarkSettings& other) const;
};

// How a screenshot is presented: backdrop, padding, corners, shadow, border, canvas aspect and
// alignment, frame, tilt and progressive blur. A plain value; equality is exact (text compares
// canonically), and the tolerances live only in the derived tests below. Lengths are fractions
// of the screenshot's shorter side unless said otherwise.
struct AnnotationBackgroundSettings {
    AnnotationBackgroundStyle style;
    double padding = 0.08;
    double cornerRadius = 0.018;  // a negative value counts as 0
    double shadow = 0.36;
    AnnotationShadowStyle shadowStyle = AnnotationShadowStyle::soft;
    AnnotationScreenshotBorderSettings border;
    AnnotationBackgroundAspectRatio aspectRatio = AnnotationBackgroundAspectRatio::automatic;
    AnnotationBackgroundAlignment alignment = AnnotationBackgroundAlignment::center;
    // The wallpaper last chosen as the style; kept when the style moves on.
    std::optional<AnnotationCustomWallpaper> customWallpaper;
    AnnotationCameraSettings camera;
    AnnotationProgressiveBlurSettings progressiveBlur;
    AnnotationWatermarkSettings watermark;
    double backdropBlur = 0;   // 0 to 1
    double backdropGrain = 0;  // 0 to 1
    AnnotationWindowFrame windowFrame = AnnotationWindowFrame::none;
    AnnotationWindowFrameTone windowFrameTone = AnnotationWindowFrameTone::light;
    std::string browserAddress;

    bool operator==(const AnnotationBackgroundSettings& other) const;

    // The border is on, thicker and more opaque than 0.0001, and the frame isn't the laptop.
    bool isBorderVisible() const;
    // The border's width in image units, 0 when it isn't visible or the size is empty.
    double borderWidth(double imageWidth, double imageHeight) const;
    // A backdrop, a tilt or a bleeding progressive blur: the scene needs a canvas around the card.
    bool needsBackdropScene() const;
    // Anything around the picture at all; false shows the picture bare.
    bool hasPresentation() const;
    // Anything that changes the saved picture (a clipped blur counts too).
    bool hasEffects() const;
    // `center` under a tilt or without a backdrop scene, else `alignment`.
    AnnotationBackgroundAlignment effectiveAlignment() const;
    // Lays out a screenshot of `imageSize` under this look (AnnotationBackgroundMetrics.h).
    // Pure, no allocation, any thread.
    AnnotationBackgroundMetrics metrics(QSizeF imageSize) const;

private:
    bool hasBlurAbove(bool bleedOnly) const;
};

// How far the look's controls reach, the one table the panels and the readers of stored looks
// share: a look read from a document, a saved look or a setting is held within it, so numbers
// written by hand can't ask for a canvas of gigabytes or a blur wider than the picture.
struct LookRange {
    double lo;
    double hi;
};
namespace lookRanges {
inline constexpr LookRange padding{0, 0.3};
inline constexpr LookRange cornerRadius{0, 0.08};
inline constexpr LookRange shadow{0, 1};
// The outline rows set 0.006; a stored border may be a few times as thick.
inline constexpr LookRange borderThickness{0, 0.05};
inline constexpr LookRange unit{0, 1};
// The Strength slider starts at 2; a stored 0 (a blur that is off) stays 0.
inline constexpr LookRange blurStrength{0, 50};
inline constexpr LookRange blurFocusSize{0.1, 1};
inline constexpr LookRange turn{-45, 45};
inline constexpr LookRange lean{-45, 45};
inline constexpr LookRange roll{-30, 30};
inline constexpr LookRange zoom{0.5, 2};
inline constexpr LookRange depth{18, 70};
}  // namespace lookRanges

// `look` with every number its controls set held within their range (a value that is no
// number takes the range's low end).
AnnotationBackgroundSettings withinLookRanges(AnnotationBackgroundSettings look);

// Compares texts as Unicode text: canonically equivalent spellings are equal.
bool sameText(const std::string& a, const std::string& b);

}  // namespace annotation

template <>
struct std::hash<annotation::AnnotationBackgroundColor> {
    std::size_t operator()(const annotation::AnnotationBackgroundColor& color) const;
};
template <>
struct std::hash<annotation::AnnotationBackgroundGradient> {
    std::size_t operator()(const annotation::AnnotationBackgroundGradient& gradient) const;
};
template <>
struct std::hash<annotation::AnnotationCustomWallpaper> {
    std::size_t operator()(const annotation::AnnotationCustomWallpaper& wallpaper) const;
};
template <>
struct std::hash<annotation::AnnotationWatermarkColor> {
    std::size_t operator()(const annotation::AnnotationWatermarkColor& color) const;
};

template <>
struct foundation::json::EnumNames<annotation::AnnotationBackgroundAlignment> {
    using E = annotation::AnnotationBackgroundAlignment;
    static constexpr std::array cases{std::pair{E::topLeading, "topLeading"},
                                      std::pair{E::top, "top"},
                                      std::pair{E::topTrailing, "topTrailing"},
                                      std::pair{E::leading, "leading"},
                                      std::pair{E::center, "center"},
                                      std::pair{E::trailing, "trailing"},
                                      std::pair{E::bottomLeading, "bottomLeading"},
                                      std::pair{E::bottom, "bottom"},
                                      std::pair{E::bottomTrailing, "bottomTrailing"}};
};
template <>
struct foundation::json::EnumNames<annotation::AnnotationBackgroundAspectRatio> {
    using E = annotation::AnnotationBackgroundAspectRatio;
    static constexpr std::array cases{
        std::pair{E::automatic, "auto"},          std::pair{E::square, "square"},
        std::pair{E::fourThree, "fourThree"},     std::pair{E::threeTwo, "threeTwo"},
        std::pair{E::sixteenNine, "sixteenNine"}, std::pair{E::fourFive, "fourFive"},
        std::pair{E::nineSixteen, "nineSixteen"}, std::pair{E::linkPreview, "linkPreview"},
        std::pair{E::productHunt, "productHunt"}};
};
template <>
struct foundation::json::EnumNames<annotation::AnnotationProgressiveBlurMode> {
    using E = annotation::AnnotationProgressiveBlurMode;
    static constexpr std::array cases{std::pair{E::radial, "radial"},
                                      std::pair{E::directional, "directional"}};
};
template <>
struct foundation::json::EnumNames<annotation::AnnotationProgressiveBlurEdgeMode> {
    using E = annotation::AnnotationProgressiveBlurEdgeMode;
    static constexpr std::array cases{std::pair{E::clipped, "clipped"},
                                      std::pair{E::bleed, "bleed"}};
};
template <>
struct foundation::json::EnumNames<annotation::AnnotationShadowStyle> {
    using E = annotation::AnnotationShadowStyle;
    static constexpr std::array cases{std::pair{E::soft, "soft"}, std::pair{E::long_, "long"},
                                      std::pair{E::glow, "glow"}, std::pair{E::crisp, "crisp"}};
};
template <>
struct foundation::json::EnumNames<annotation::AnnotationWindowFrame> {
    using E = annotation::AnnotationWindowFrame;
    static constexpr std::array cases{std::pair{E::none, "none"}, std::pair{E::window, "window"},
                                      std::pair{E::browser, "browser"},
                                      std::pair{E::macBook, "macBook"}};
};
template <>
struct foundation::json::EnumNames<annotation::AnnotationWindowFrameTone> {
    using E = annotation::AnnotationWindowFrameTone;
    static constexpr std::array cases{std::pair{E::light, "light"}, std::pair{E::dark, "dark"},
                                      std::pair{E::automatic, "auto"}};
};
