#include "ui/DesignTokens.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include <QVariant>
#include <QObject>
#include <QPaintDevice>
#include <QPointF>

#include "ui/MonospacedDigits.h"

namespace ui {

namespace {

std::atomic<Appearance> g_appearance{Appearance::light};

// Dynamic property on a top-level widget that pins its appearance.
constexpr const char* kForcedAppearanceProperty = "kcForcedAppearance";

double component(std::uint32_t value, int shift) {
    return static_cast<double>((value >> shift) & 0xFFu) / 255.0;
}

}  // namespace

Appearance appAppearance() {
    return g_appearance.load(std::memory_order_relaxed);
}

void setAppAppearance(Appearance appearance) {
    g_appearance.store(appearance, std::memory_order_relaxed);
}

void forceAppearance(QObject* window, Appearance appearance) {
    if (window)
        window->setProperty(kForcedAppearanceProperty, appearance == Appearance::dark ? "dark" : "light");
}

void clearForcedAppearance(QObject* window) {
    if (window)
        window->setProperty(kForcedAppearanceProperty, QVariant());
}

Appearance appearanceFor(const QObject* widget) {
    for (const QObject* w = widget; w; w = w->parent()) {
        const QVariant forced = w->property(kForcedAppearanceProperty);
        if (forced.isValid())
            return forced.toString() == QLatin1String("dark") ? Appearance::dark : Appearance::light;
    }
    return appAppearance();
}

QColor colorFromHex(std::uint32_t value, HexForm form) {
    QColor color;
    if (form == HexForm::rgb)
        color.setRgbF(component(value, 16), component(value, 8), component(value, 0), 1.0);
    else
        color.setRgbF(component(value, 24), component(value, 16), component(value, 8),
                      component(value, 0));
    return color;
}

QColor ColorToken::resolve(Appearance appearance) const {
    const std::uint32_t value = (fixed || appearance == Appearance::light) ? light : dark;
    QColor color = colorFromHex(value, form);
    if (opacity != 1.0)
        color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor ColorToken::resolve(Appearance appearance, double alpha) const {
    QColor color = resolve(appearance);
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

namespace tokens {

std::span<const ColorToken* const> allColorTokens() {
    static constexpr std::array<const ColorToken*, 35> kAll{
        &accent,          &accentDeep,       &accentSoft,          &onAccent,
        &textPrimary,     &textSecondary,    &textTertiary,        &textInverse,
        &ink,             &danger,           &warning,             &recordingRed,
        &windowBackground, &canvasBackground, &studioBackground,   &cardBackground,
        &surfaceMuted,    &controlFill,      &controlFillHover,    &controlFillStrong,
        &chipBackground,  &timelineTrack,    &hairline,            &divider,
        &annotationText,  &annotationArrow,  &annotationBox,       &annotationSpotlight,
        &annotationBlur,  &annotationImage,  &cameraTint,          &zoomTint,
        &musicTint,       &scrim,            &notchBackground,
    };
    return kAll;
}

}  // namespace tokens

namespace {

// The logical resolution of the interface: Qt scales every screen to it, so a point of the
// design is one logical pixel at this many dots per inch.
constexpr double kInterfaceDpi = 96.0;

void setSizeAt(QFont& font, double size, double dpi) {
    size = std::max(size, 0.5);
    const double whole = std::round(size);
    if (std::abs(size - whole) < 1e-6)
        font.setPixelSize(static_cast<int>(whole));
    else
        font.setPointSizeF(size * 72.0 / std::max(dpi, 1.0));
}

QFont interfaceFace(QFont::Weight weight) {
    QFont font(QStringLiteral("Inter"));
    font.setWeight(weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

void setInterfaceSize(QFont& font, double size) {
    setSizeAt(font, size, kInterfaceDpi);
}

void setInterfaceSize(QFont& font, double size, const QPaintDevice& device) {
    setSizeAt(font, size, device.logicalDpiY());
}

double interfaceSize(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    return font.pointSizeF() * kInterfaceDpi / 72.0;
}

QFont interfaceFont(double size, QFont::Weight weight) {
    QFont font = interfaceFace(weight);
    setInterfaceSize(font, size);
    return font;
}

QFont interfaceFont(double size, QFont::Weight weight, const QPaintDevice& device) {
    QFont font = interfaceFace(weight);
    setInterfaceSize(font, size, device);
    return font;
}

QFont fontMicro() {
    return interfaceFont(10, QFont::Medium);
}

QFont fontSmall() {
    return interfaceFont(11, QFont::Medium);
}

QFont fontSmallStrong() {
    return interfaceFont(11, QFont::DemiBold);
}

QFont fontCounter() {
    return numberFont(12, QFont::Medium);
}

QFont numberFont(double size, QFont::Weight weight) {
    return monospacedDigits(interfaceFont(size, weight));
}

QEasingCurve EaseCurve::easing() const {
    // The standard cubic Bézier timing curves.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    switch (kind) {
    case Kind::linear:
        return QEasingCurve(QEasingCurve::Linear);
    case Kind::easeIn:
        curve.addCubicBezierSegment({0.42, 0.0}, {1.0, 1.0}, {1.0, 1.0});
        break;
    case Kind::easeOut:
        curve.addCubicBezierSegment({0.0, 0.0}, {0.58, 1.0}, {1.0, 1.0});
        break;
    case Kind::easeInOut:
        curve.addCubicBezierSegment({0.42, 0.0}, {0.58, 1.0}, {1.0, 1.0});
        break;
    }
    return curve;
}

QPalette applicationPalette(Appearance appearance) {
    const auto color = [appearance](const ColorToken& token, double alpha = 1.0) {
        return token.resolve(appearance, alpha);
    };
    QPalette palette;
    const auto setBoth = [&palette](QPalette::ColorRole role, const QColor& value) {
        palette.setColor(QPalette::Active, role, value);
        palette.setColor(QPalette::Inactive, role, value);
    };
    setBoth(QPalette::Window, color(tokens::windowBackground));
    setBoth(QPalette::WindowText, color(tokens::textPrimary));
    setBoth(QPalette::Base, color(tokens::cardBackground));
    setBoth(QPalette::AlternateBase, color(tokens::surfaceMuted));
    setBoth(QPalette::Text, color(tokens::textPrimary));
    setBoth(QPalette::PlaceholderText, color(tokens::textTertiary));
    setBoth(QPalette::Button, color(tokens::controlFill));
    setBoth(QPalette::ButtonText, color(tokens::textPrimary));
    setBoth(QPalette::BrightText, color(tokens::onAccent));
    setBoth(QPalette::Highlight, color(tokens::accent));
    setBoth(QPalette::HighlightedText, color(tokens::onAccent));
    setBoth(QPalette::Link, color(tokens::accent));
    setBoth(QPalette::LinkVisited, color(tokens::accentDeep));
    setBoth(QPalette::ToolTipBase, color(tokens::cardBackground));
    setBoth(QPalette::ToolTipText, color(tokens::textPrimary));
    setBoth(QPalette::Light, color(tokens::controlFillHover));
    setBoth(QPalette::Midlight, color(tokens::controlFill));
    setBoth(QPalette::Mid, color(tokens::controlFillStrong));
    setBoth(QPalette::Dark, color(tokens::textTertiary));
    setBoth(QPalette::Shadow, color(tokens::ink, 0.4));

    // Disabled text is the tertiary colour; disabled surfaces stay as they are.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
    }
    for (const QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text,
                                        QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, r, color(tokens::textTertiary));
    }
    return palette;
}

}  // namespace ui
