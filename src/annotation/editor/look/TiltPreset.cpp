#include "annotation/editor/look/TiltPreset.h"

#include <cmath>

namespace annotation {

namespace {

struct PresetRow {
    TiltPreset preset;
    std::string_view title;
    double rotationX, rotationY, roll, fieldOfView, panY, zoom;
};

constexpr std::array kRows{
    PresetRow{TiltPreset::flat, "Flat", 0, 0, 0, 24, 0, 1.0},
    PresetRow{TiltPreset::left, "Left", 6, 24, 0, 22, 0, 0.9},
    PresetRow{TiltPreset::right, "Right", 6, -24, 0, 22, 0, 0.9},
    PresetRow{TiltPreset::back, "Back", 26, 0, 0, 22, 0, 0.92},
    PresetRow{TiltPreset::forward, "Forward", -18, 0, 0, 22, 0, 0.92},
    PresetRow{TiltPreset::float_, "Float", 10, -18, 2, 22, 0, 0.9},
    PresetRow{TiltPreset::isoLeft, "Iso left", 40, 28, -12, 22, 0, 0.84},
    PresetRow{TiltPreset::isoRight, "Iso right", 40, -28, 12, 22, 0, 0.84},
    PresetRow{TiltPreset::hero, "Hero", 22, 0, 0, 26, 0.2, 0.95},
};

constexpr std::array kPresets{TiltPreset::flat,    TiltPreset::left,     TiltPreset::right,
                              TiltPreset::back,    TiltPreset::forward,  TiltPreset::float_,
                              TiltPreset::isoLeft, TiltPreset::isoRight, TiltPreset::hero};

const PresetRow& row(TiltPreset preset) { return kRows[static_cast<std::size_t>(preset)]; }

}  // namespace

std::span<const TiltPreset> allTiltPresets() { return kPresets; }

std::string_view title(TiltPreset preset) { return row(preset).title; }

AnnotationCameraSettings camera(TiltPreset preset) {
    const PresetRow& r = row(preset);
    AnnotationCameraSettings camera;
    camera.rotationXDegrees = r.rotationX;
    camera.rotationYDegrees = r.rotationY;
    camera.rollDegrees = r.roll;
    camera.fieldOfViewDegrees = r.fieldOfView;
    camera.panY = r.panY;
    camera.zoom = r.zoom;
    camera.projectionVersion = 2;
    return camera;
}

bool matches(TiltPreset preset, const AnnotationCameraSettings& shown) {
    const AnnotationCameraSettings wanted = camera(preset);
    // Written as "below" so that a NaN difference fails.
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.05; };
    return near(shown.rotationXDegrees, wanted.rotationXDegrees) &&
           near(shown.rotationYDegrees, wanted.rotationYDegrees) &&
           near(shown.rollDegrees, wanted.rollDegrees) && near(shown.tiltXDegrees, 0) &&
           near(shown.tiltYDegrees, 0) &&
           near(shown.fieldOfViewDegrees, wanted.fieldOfViewDegrees) &&
           near(shown.zoom, wanted.zoom) && near(shown.panX, 0) && near(shown.panY, wanted.panY);
}

AnnotationCameraSettings flatCamera() { return AnnotationCameraSettings{}; }

}  // namespace annotation
