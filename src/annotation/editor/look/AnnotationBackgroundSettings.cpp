#include "annotation/editor/look/AnnotationBackgroundSettings.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>

namespace annotation {

namespace {

constexpr double kCameraTolerance = 0.0001;
constexpr double kBorderTolerance = 0.0001;
constexpr double kBlurStrengthThreshold = 0.01;

bool differs(double value, double rest) {
    return !(std::abs(value - rest) <= kCameraTolerance);  // NaN differs
}

bool sameColorFields(const AnnotationBackgroundColor& a, const AnnotationBackgroundColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}  // namespace

namespace {

double within(double value, LookRange range) {
    return std::isnan(value) ? range.lo : std::clamp(value, range.lo, range.hi);
}

}  // namespace

AnnotationBackgroundSettings withinLookRanges(AnnotationBackgroundSettings look) {
    look.padding = within(look.padding, lookRanges::padding);
    look.cornerRadius = within(look.cornerRadius, lookRanges::cornerRadius);
    look.shadow = within(look.shadow, lookRanges::shadow);
    look.border.thickness = within(look.border.thickness, lookRanges::borderThickness);
    look.border.opacity = within(look.border.opacity, lookRanges::unit);
    look.backdropBlur = within(look.backdropBlur, lookRanges::unit);
    look.backdropGrain = within(look.backdropGrain, lookRanges::unit);
    auto& blur = look.progressiveBlur;
    blur.strength = within(blur.strength, lookRanges::blurStrength);
    blur.focusSize = within(blur.focusSize, lookRanges::blurFocusSize);
    auto& camera = look.camera;
    camera.rotationYDegrees = within(camera.rotationYDegrees, lookRanges::turn);
    camera.rotationXDegrees = within(camera.rotationXDegrees, lookRanges::lean);
    camera.rollDegrees = within(camera.rollDegrees, lookRanges::roll);
    camera.zoom = within(camera.zoom, lookRanges::zoom);
    camera.fieldOfViewDegrees = within(camera.fieldOfViewDegrees, lookRanges::depth);
    return look;
}

bool sameText(const std::string& a, const std::string& b) {
    if (a == b) return true;
    const QString left = QString::fromStdString(a).normalized(QString::NormalizationForm_C);
    const QString right = QString::fromStdString(b).normalized(QString::NormalizationForm_C);
    return left == right;
}

bool AnnotationBackgroundColor::operator==(const AnnotationBackgroundColor& other) const {
    return sameColorFields(*this, other) && sameText(id, other.id) && sameText(title, other.title);
}

AnnotationBackgroundColor AnnotationBackgroundColor::fromCustomColor(const QColor& picked) {
    AnnotationBackgroundColor color{"custom", "Custom", 0, 0, 0, 1};
    if (!picked.isValid()) return color;
    const QColor rgb = picked.toRgb();
    color.red = rgb.redF();
    color.green = rgb.greenF();
    color.blue = rgb.blueF();
    return color;
}

bool AnnotationBackgroundGradient::operator==(const AnnotationBackgroundGradient& other) const {
    return sameText(id, other.id) && sameText(title, other.title) && colors == other.colors &&
           startPoint == other.startPoint && endPoint == other.endPoint;
}

AnnotationBackgroundStyle AnnotationBackgroundStyle::solid(AnnotationBackgroundColor color) {
    AnnotationBackgroundStyle style;
    style.m_value = std::move(color);
    return style;
}

AnnotationBackgroundStyle AnnotationBackgroundStyle::gradient(
    AnnotationBackgroundGradient gradient) {
    AnnotationBackgroundStyle style;
    style.m_value = std::move(gradient);
    return style;
}

AnnotationBackgroundStyle AnnotationBackgroundStyle::customWallpaper(
    AnnotationCustomWallpaper wallpaper) {
    AnnotationBackgroundStyle style;
    style.m_value = std::move(wallpaper);
    return style;
}

AnnotationBackgroundStyle::Kind AnnotationBackgroundStyle::kind() const {
    switch (m_value.index()) {
        case 1:
            return Kind::solid;
        case 2:
            return Kind::gradient;
        case 3:
            return Kind::customWallpaper;
        default:
            return Kind::none;
    }
}

const AnnotationBackgroundColor* AnnotationBackgroundStyle::solidColor() const {
    return std::get_if<AnnotationBackgroundColor>(&m_value);
}

const AnnotationBackgroundGradient* AnnotationBackgroundStyle::gradientValue() const {
    return std::get_if<AnnotationBackgroundGradient>(&m_value);
}

const AnnotationCustomWallpaper* AnnotationBackgroundStyle::wallpaper() const {
    return std::get_if<AnnotationCustomWallpaper>(&m_value);
}

std::optional<double> ratio(AnnotationBackgroundAspectRatio aspect) {
    using A = AnnotationBackgroundAspectRatio;
    switch (aspect) {
        case A::automatic:
            return std::nullopt;
        case A::square:
            return 1.0;
        case A::fourThree:
            return 4.0 / 3.0;
        case A::threeTwo:
            return 1.5;
        case A::sixteenNine:
            return 16.0 / 9.0;
        case A::fourFive:
            return 0.8;
        case A::nineSixteen:
            return 0.5625;
        case A::linkPreview:
            return 1.91;
        case A::productHunt:
            return 1270.0 / 760.0;
    }
    return std::nullopt;
}

bool AnnotationCameraSettings::isActive() const {
    return differs(panX, 0) || differs(panY, 0) || differs(tiltXDegrees, 0) ||
           differs(tiltYDegrees, 0) || differs(rotationXDegrees, 0) ||
           differs(rotationYDegrees, 0) || differs(rollDegrees, 0) || differs(zoom, 1);
}

bool AnnotationCameraSettings::isNeutral() const {
    const double neutralFieldOfView = projectionVersion >= 2 ? 24.0 : 45.0;
    return !isActive() && !differs(fieldOfViewDegrees, neutralFieldOfView);
}

bool AnnotationScreenshotBorderSettings::operator==(
    const AnnotationScreenshotBorderSettings& other) const {
    return isEnabled == other.isEnabled && color.red == other.color.red &&
           color.green == other.color.green && color.blue == other.color.blue &&
           color.alpha == other.color.alpha && sameText(color.id, other.color.id) &&
           sameText(color.title, other.color.title) && thickness == other.thickness &&
           opacity == other.opacity;
}

bool AnnotationWatermarkSettings::operator==(const AnnotationWatermarkSettings& other) const {
    return isEnabled == other.isEnabled && sameText(text, other.text) && density == other.density &&
           fontSize == other.fontSize && rotationDegrees == other.rotationDegrees &&
           opacity == other.opacity && color == other.color;
}

bool AnnotationBackgroundSettings::operator==(const AnnotationBackgroundSettings& other) const {
    return style == other.style && padding == other.padding && cornerRadius == other.cornerRadius &&
           shadow == other.shadow && shadowStyle == other.shadowStyle && border == other.border &&
           aspectRatio == other.aspectRatio && alignment == other.alignment &&
           customWallpaper == other.customWallpaper && camera == other.camera &&
           progressiveBlur == other.progressiveBlur && watermark == other.watermark &&
           backdropBlur == other.backdropBlur && backdropGrain == other.backdropGrain &&
           windowFrame == other.windowFrame && windowFrameTone == other.windowFrameTone &&
           sameText(browserAddress, other.browserAddress);
}

bool AnnotationBackgroundSettings::isBorderVisible() const {
    return border.isEnabled && border.thickness > kBorderTolerance &&
           border.opacity > kBorderTolerance && windowFrame != AnnotationWindowFrame::macBook;
}

double AnnotationBackgroundSettings::borderWidth(double imageWidth, double imageHeight) const {
    if (!isBorderVisible() || !(imageWidth > 0) || !(imageHeight > 0)) return 0;
    return std::min(imageWidth, imageHeight) * border.thickness;
}

bool AnnotationBackgroundSettings::hasBlurAbove(bool bleedOnly) const {
    if (!progressiveBlur.isEnabled || !(progressiveBlur.strength > kBlurStrengthThreshold)) {
        return false;
    }
    return !bleedOnly || progressiveBlur.edgeMode == AnnotationProgressiveBlurEdgeMode::bleed;
}

bool AnnotationBackgroundSettings::needsBackdropScene() const {
    return !style.isNone() || camera.isActive() || hasBlurAbove(true);
}

bool AnnotationBackgroundSettings::hasPresentation() const {
    return needsBackdropScene() || isBorderVisible() || windowFrame != AnnotationWindowFrame::none;
}

bool AnnotationBackgroundSettings::hasEffects() const {
    return !style.isNone() || camera.isActive() || hasBlurAbove(false) || isBorderVisible() ||
           windowFrame != AnnotationWindowFrame::none;
}

AnnotationBackgroundAlignment AnnotationBackgroundSettings::effectiveAlignment() const {
    if (camera.isActive() || !needsBackdropScene()) return AnnotationBackgroundAlignment::center;
    return alignment;
}

}  // namespace annotation

namespace {

std::size_t hashText(const std::string& text) {
    const QString normal = QString::fromStdString(text).normalized(QString::NormalizationForm_C);
    return std::hash<std::string>{}(normal.toStdString());
}

}  // namespace

std::size_t std::hash<annotation::AnnotationBackgroundColor>::operator()(
    const annotation::AnnotationBackgroundColor& color) const {
    std::size_t seed = hashText(color.id);
    annotation::hashCombine(seed, hashText(color.title));
    for (double component : {color.red, color.green, color.blue, color.alpha}) {
        annotation::hashCombine(seed, component);
    }
    return seed;
}

std::size_t std::hash<annotation::AnnotationBackgroundGradient>::operator()(
    const annotation::AnnotationBackgroundGradient& gradient) const {
    std::size_t seed = hashText(gradient.id);
    annotation::hashCombine(seed, hashText(gradient.title));
    annotation::hashCombine(seed, gradient.colors.size());
    for (const auto& color : gradient.colors) {
        annotation::hashCombine(seed, std::hash<annotation::AnnotationBackgroundColor>{}(color));
    }
    for (double value :
         {gradient.startPoint.x, gradient.startPoint.y, gradient.endPoint.x, gradient.endPoint.y}) {
        annotation::hashCombine(seed, value);
    }
    return seed;
}

std::size_t std::hash<annotation::AnnotationCustomWallpaper>::operator()(
    const annotation::AnnotationCustomWallpaper& wallpaper) const {
    return std::filesystem::hash_value(wallpaper.url);
}

std::size_t std::hash<annotation::AnnotationWatermarkColor>::operator()(
    const annotation::AnnotationWatermarkColor& color) const {
    std::size_t seed = 0;
    for (double component : {color.red, color.green, color.blue, color.alpha}) {
        annotation::hashCombine(seed, component);
    }
    return seed;
}
