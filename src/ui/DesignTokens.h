#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QPalette>

class QObject;
class QPaintDevice;

namespace ui {

// Which set of values a dynamic colour token resolves to.
enum class Appearance { light, dark };

// The process-wide appearance the application draws in. The app shell sets it from the stored
// "appAppearance" (deciding "system" itself); it starts light. Safe to read from any thread.
Appearance appAppearance();
void setAppAppearance(Appearance appearance);

// A window can draw in a fixed appearance whatever the application's (the notch is always dark).
// The forced value is kept on the top-level widget (any QObject; a widget's parents are its
// parent widgets) until `clearForcedAppearance`.
void forceAppearance(QObject* window, Appearance appearance);
void clearForcedAppearance(QObject* window);
// The appearance `widget` is drawn in: its window's forced appearance, else the application's.
// A null widget gives the application's.
Appearance appearanceFor(const QObject* widget);
inline bool isDark(const QObject* widget) { return appearanceFor(widget) == Appearance::dark; }
// `color` with its alpha set to `a` (0...1).
inline QColor alpha(QColor color, double a) {
    color.setAlphaF(a);
    return color;
}

// How a packed colour value is laid out: 0xRRGGBB (opaque) or 0xRRGGBBAA (alpha byte last).
enum class HexForm { rgb, rgba };

// An sRGB colour from a packed value; bits above those the form uses are ignored. Each byte
// becomes byte / 255.0.
QColor colorFromHex(std::uint32_t value, HexForm form);

// A named view colour. A dynamic token has a light and a dark packed value; a fixed token has
// the same value for both. `opacity` scales the alpha of a fixed translucent colour (`scrim`).
struct ColorToken {
    std::string_view name;
    std::uint32_t light = 0;
    std::uint32_t dark = 0;
    HexForm form = HexForm::rgb;
    double opacity = 1.0;
    bool fixed = false;

    // Resolved anew on every call; nothing is cached.
    QColor resolve(Appearance appearance) const;
    QColor resolve(const QObject* widget) const { return resolve(appearanceFor(widget)); }
    // The same colour with its alpha multiplied by `alpha` (a weaker shade of the token).
    QColor resolve(Appearance appearance, double alpha) const;
};

namespace tokens {

inline constexpr ColorToken accent{"accent", 0x007AFF, 0x0A84FF};
inline constexpr ColorToken accentDeep{"accentDeep", 0x0062CC, 0x0071E3};
inline constexpr ColorToken accentSoft{"accentSoft", 0xE5F0FF, 0x12263F};
inline constexpr ColorToken onAccent{"onAccent", 0xFFFFFF, 0xFFFFFF, HexForm::rgb, 1.0, true};
inline constexpr ColorToken textPrimary{"textPrimary", 0x1D1D1F, 0xF2F2F3};
inline constexpr ColorToken textSecondary{"textSecondary", 0x6E6E73, 0xAEAEB2};
inline constexpr ColorToken textTertiary{"textTertiary", 0x8E8E93, 0x8E8E93};
inline constexpr ColorToken textInverse{"textInverse", 0xFAFAFB, 0x1C1C1E};
inline constexpr ColorToken ink{"ink", 0x16161A, 0xFFFFFF};
inline constexpr ColorToken danger{"danger", 0xD02B20, 0xFF6B5E};
inline constexpr ColorToken warning{"warning", 0xD08700, 0xF5A524};
inline constexpr ColorToken recordingRed{"recordingRed", 0xD02B20, 0xFF4D3D};
inline constexpr ColorToken windowBackground{"windowBackground", 0xF7F7F9, 0x000000};
inline constexpr ColorToken canvasBackground{"canvasBackground", 0xF4F3F0, 0x212121};
inline constexpr ColorToken studioBackground{"studioBackground", 0xEDEDEF, 0x1C1C1E};
inline constexpr ColorToken cardBackground{"cardBackground", 0xFFFFFFFF, 0x2A2A2AFF, HexForm::rgba};
inline constexpr ColorToken surfaceMuted{"surfaceMuted", 0xFBFBFC, 0x232325};
inline constexpr ColorToken controlFill{"controlFill", 0xE8E8EB, 0x2E2E31};
inline constexpr ColorToken controlFillHover{"controlFillHover", 0xE1E1E5, 0x38383B};
inline constexpr ColorToken controlFillStrong{"controlFillStrong", 0xDCDCE0, 0x48484C};
inline constexpr ColorToken chipBackground{"chipBackground", 0xF8F7F5, 0x303030};
inline constexpr ColorToken timelineTrack{"timelineTrack", 0xF6F6F7, 0x232325};
inline constexpr ColorToken hairline{"hairline", 0x0000001F, 0xFFFFFF1F, HexForm::rgba};
inline constexpr ColorToken divider{"divider", 0x00000014, 0xFFFFFF14, HexForm::rgba};
inline constexpr ColorToken annotationText{"annotationText", 0x0284C7, 0x38BDF8};
inline constexpr ColorToken annotationArrow{"annotationArrow", 0x0F9E86, 0x2DD4B0};
inline constexpr ColorToken annotationBox{"annotationBox", 0x7C4DEB, 0xA78BFA};
inline constexpr ColorToken annotationSpotlight{"annotationSpotlight", 0xD02A7B, 0xF472B6};
inline constexpr ColorToken annotationBlur{"annotationBlur", 0x5B6B82, 0x94A3B8};
inline constexpr ColorToken annotationImage{"annotationImage", 0xC2410C, 0xFDBA74};
inline constexpr ColorToken cameraTint{"cameraTint", 0xE8590C, 0xFB7A3C};
inline constexpr ColorToken zoomTint{"zoomTint", 0x2F6BF2, 0x4D8DFF};
// The strong blue of selected zoom rows, their depth chips and miniatures: the zoom tint.
inline constexpr const ColorToken& accentStrong = zoomTint;
inline constexpr ColorToken musicTint{"musicTint", 0x5E9E0B, 0xA3D94A};
inline constexpr ColorToken scrim{"scrim", 0x000000, 0x000000, HexForm::rgb, 0.55, true};
inline constexpr ColorToken notchBackground{"notchBackground", 0x000000, 0x000000, HexForm::rgb,
                                            1.0, true};

// Every colour token above, in the order they are declared.
std::span<const ColorToken* const> allColorTokens();

// Not a design token: the system's own orange, which warning lines of the Motion and Studio
// sound pages and the transcript's filler words use.
inline constexpr ColorToken systemOrange{"systemOrange", 0xFF9500, 0xFF9F0A};

}  // namespace tokens

// Font tokens. Sizes are the interface's points, one logical pixel each, and may be fractional
// (12.5). Interface text is Inter. Qt loads fonts at whole pixel sizes, so a fractional size is
// drawn exactly only through `drawInterfaceText` and measured through `InterfaceTextMetrics`
// (ui/InterfaceText.h); a widget's own text in such a font shows at the nearest whole size.
QFont interfaceFont(double size, QFont::Weight weight);
// The same for text drawn into a picture of its own resolution (a render, an exported frame): a
// fractional size follows `device`'s dots per inch rather than the screen's.
QFont interfaceFont(double size, QFont::Weight weight, const QPaintDevice& device);
// Sets `font` (any family) to `size` interface points, fractional sizes kept. A whole size is a
// pixel size, exact on any device; a fractional one is the point size that is `size` pixels
// at the interface's 96 dots per inch (or `device`'s).
void setInterfaceSize(QFont& font, double size);
void setInterfaceSize(QFont& font, double size, const QPaintDevice& device);
// The size `font` was given in interface points, whichever way it was set.
[[nodiscard]] double interfaceSize(const QFont& font);
QFont fontMicro();        // 10, medium
QFont fontSmall();        // 11, medium
QFont fontSmallStrong();  // 11, semibold
QFont fontCounter();      // 12, medium, digits of one width
// Numbers that change in place (times, percentages): the interface font with digits of one
// width (see `monospacedDigits`).
QFont numberFont(double size, QFont::Weight weight);

// An eased timing curve of a fixed length.
struct EaseCurve {
    enum class Kind { easeIn, easeOut, easeInOut, linear };
    Kind kind = Kind::easeOut;
    double duration = 0;  // seconds

    QEasingCurve easing() const;
};

// A spring described the way the interface's motion is designed: how long one oscillation
// takes (`response`, seconds) and how strongly it is damped (1 = no overshoot).
struct SpringCurve {
    double response = 0;
    double dampingFraction = 0;
    double blendDuration = 0;
};

// Hover highlights, selection changes, small state changes.
inline constexpr EaseCurve quickEase{EaseCurve::Kind::easeOut, 0.12};
// Panels, pages and cards that move or resize.
inline constexpr SpringCurve snappySpring{0.28, 0.86, 0.0};

// The palette of the interface in an appearance, from the design tokens: what the program gives
// the whole application beside the tokens' own appearance.
[[nodiscard]] QPalette applicationPalette(Appearance appearance);

}  // namespace ui
