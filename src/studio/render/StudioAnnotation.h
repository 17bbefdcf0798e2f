#pragma once

#include <QImage>
#include <array>
#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/JsonCoding.h"
#include "foundation/Uuid.h"
#include "studio/document/AnnotationBackgroundStyle.h"
#include "studio/document/KeptRecord.h"
#include "studio/document/RecordingEditDocument.h"

// The renderer's own names live one level down: the edit document already calls the stored
// form of a mark `studio::StudioAnnotation` (kept as it was read).
namespace studio::render {

enum class StudioAnnotationKind { text, arrow, box, spotlight, blur, image };
enum class StudioAnnotationAnimation { none, fade, rise, pop, slide, typewriter };
enum class StudioImageFrame { none, clean, polaroid, sticker, glow, glass };
enum class StudioAnnotationColor { red, orange, yellow, green, blue, purple, white, black };

struct SrgbComponents {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// The fixed sRGB colour of a palette entry (alpha 1).
SrgbComponents components(StudioAnnotationColor color);
// The words' colour on a pill of `color`: dark over light colours (luma above 0.62), else white.
SrgbComponents labelColor(StudioAnnotationColor color);
// "Red", "Orange", …: the case name with a capital first letter.
std::string title(StudioAnnotationColor color);
// The entrances a kind offers, in menu order.
const std::vector<StudioAnnotationAnimation>& supportedAnimations(StudioAnnotationKind kind);

// A timed mark over the recording: label, arrow, box, spotlight, blur or framed picture.
// Geometry is in unit coordinates of the recording's picture as placed on the card (zoom and
// pan included), y down; times are source seconds. Plain value; compared exactly (NaN ≠ NaN).
struct StudioAnnotation {
    foundation::Uuid id = foundation::Uuid::make();
    StudioAnnotationKind kind = StudioAnnotationKind::text;
    double start = 0;
    double end = 0;
    UnitRect rect{0.35, 0.35, 0.3, 0.2};
    UnitPoint tail{0.35, 0.62};
    UnitPoint head{0.5, 0.5};
    UnitPoint center{0.5, 0.5};
    std::string text;
    StudioAnnotationColor color = StudioAnnotationColor::red;
    double size = 1.0;
    std::optional<std::string> imageName;  // a plain file name in the picture store's folders
    StudioImageFrame frameStyle = StudioImageFrame::clean;
    double cornerRoundness = 0.12;
    double imageOpacity = 1.0;
    StudioAnnotationAnimation animation = StudioAnnotationAnimation::none;

    bool operator==(const StudioAnnotation&) const = default;

    // The stored animation when the kind offers it, else `fade`. Every timing rule uses this.
    StudioAnnotationAnimation effectiveAnimation() const;
    // A copy dragged by (dx, dy): rects may hang at most half outside the picture, points stay
    // inside it (an arrow pushed against an edge gets shorter).
    StudioAnnotation moved(double dx, double dy) const;

    // Kind, start and end are required, and an unknown kind fails the record; any other key that
    // can't be read takes its default (a colour red, a frame clean, an animation `none`). The
    // picture keys are written for pictures only.
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StudioAnnotation, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// The marks of an edit document's stored list that can be read, in order; one that can't is
// left out (the document keeps it as stored) and noted as dropped at `path`'s index.
std::vector<StudioAnnotation> decodeAnnotations(
    const std::vector<studio::StudioAnnotation>& stored,
    const foundation::json::Path& path = foundation::json::ObjectReader::rootPath());

// The pictures of image marks, found by file name in registered folders and decoded upright at
// most 2400 pixels on the longer side. A name counts only as a plain file name: one holding a
// path separator, "." or ".." finds nothing, so an edit document cannot point the export at any
// other picture on disk. Shared by the preview and the export's frame threads; locked.
class StudioAnnotationImages {
public:
    static StudioAnnotationImages& shared();

    // Appends the folder unless it is already there (search order = order added).
    void addSearchDirectory(const std::filesystem::path& folder);
    // The picture, decoded once per name and kept; a miss is not remembered, so a file added
    // later is found by the next call. A null image when no folder yields one.
    QImage image(const std::string& name);

    static bool isPlainFileName(const std::string& name);

private:
    std::mutex m_lock;
    // Guarded by m_lock.
    std::vector<std::filesystem::path> m_directories;
    std::map<std::string, QImage> m_images;
};

}  // namespace studio::render

template <>
struct foundation::json::EnumNames<studio::render::StudioAnnotationKind> {
    using K = studio::render::StudioAnnotationKind;
    static constexpr std::array cases{std::pair{K::text, "text"},           std::pair{K::arrow, "arrow"},
                                      std::pair{K::box, "box"},             std::pair{K::spotlight, "spotlight"},
                                      std::pair{K::blur, "blur"},           std::pair{K::image, "image"}};
};

template <>
struct foundation::json::EnumNames<studio::render::StudioAnnotationAnimation> {
    using A = studio::render::StudioAnnotationAnimation;
    static constexpr std::array cases{std::pair{A::none, "none"}, std::pair{A::fade, "fade"},
                                      std::pair{A::rise, "rise"}, std::pair{A::pop, "pop"},
                                      std::pair{A::slide, "slide"}, std::pair{A::typewriter, "typewriter"}};
};

template <>
struct foundation::json::EnumNames<studio::render::StudioImageFrame> {
    using F = studio::render::StudioImageFrame;
    static constexpr std::array cases{std::pair{F::none, "none"},       std::pair{F::clean, "clean"},
                                      std::pair{F::polaroid, "polaroid"}, std::pair{F::sticker, "sticker"},
                                      std::pair{F::glow, "glow"},       std::pair{F::glass, "glass"}};
};

template <>
struct foundation::json::EnumNames<studio::render::StudioAnnotationColor> {
    using C = studio::render::StudioAnnotationColor;
    static constexpr std::array cases{std::pair{C::red, "red"},       std::pair{C::orange, "orange"},
                                      std::pair{C::yellow, "yellow"}, std::pair{C::green, "green"},
                                      std::pair{C::blue, "blue"},     std::pair{C::purple, "purple"},
                                      std::pair{C::white, "white"},   std::pair{C::black, "black"}};
};
