#include "studio/render/StudioAnnotationPresentation.h"

#include <QString>

namespace studio::render {

namespace {

struct KindPresentation {
    const char* title;
    std::string_view symbol;
    const char* help;
    const ui::ColorToken* tint;
};

KindPresentation presentation(StudioAnnotationKind kind) {
    namespace t = ui::tokens;
    switch (kind) {
    case StudioAnnotationKind::text: return {"Text", "textformat", "Add a label", &t::annotationText};
    case StudioAnnotationKind::arrow:
        return {"Arrow", "arrow.up.right", "Add an arrow pointing at something", &t::annotationArrow};
    case StudioAnnotationKind::box: return {"Box", "rectangle", "Add a box around something", &t::annotationBox};
    case StudioAnnotationKind::spotlight:
        return {"Spotlight", "light.max", "Dim everything but one area", &t::annotationSpotlight};
    case StudioAnnotationKind::blur: return {"Blur", "eye.slash", "Hide something private", &t::annotationBlur};
    case StudioAnnotationKind::image:
        return {"Image", "photo", "Put a logo, photo or sticker on the video", &t::annotationImage};
    }
    return presentation(StudioAnnotationKind::text);
}

struct AnimationPresentation {
    const char* title;
    std::string_view symbol;
    const char* help;
};

AnimationPresentation presentation(StudioAnnotationAnimation animation) {
    using A = StudioAnnotationAnimation;
    switch (animation) {
    case A::none: return {"None", "nosign", "Just appear, with a quick fade"};
    case A::fade: return {"Fade", "circle.lefthalf.filled", "Fade in and out"};
    case A::rise: return {"Rise", "arrow.up", "Fade in drifting up, and out drifting down"};
    case A::pop: return {"Pop", "arrow.up.left.and.arrow.down.right", "Grow into place with a little bounce"};
    case A::slide: return {"Slide", "arrow.right", "Slide in from the left, and back out"};
    case A::typewriter: return {"Type", "character.cursor.ibeam", "Type the words out, then take them back"};
    }
    return presentation(A::none);
}

}  // namespace

std::string title(StudioAnnotationKind kind) { return presentation(kind).title; }
std::string_view symbolName(StudioAnnotationKind kind) { return presentation(kind).symbol; }
std::string help(StudioAnnotationKind kind) { return presentation(kind).help; }
const ui::ColorToken& tint(StudioAnnotationKind kind) { return *presentation(kind).tint; }

std::string title(StudioAnnotationAnimation animation) { return presentation(animation).title; }
std::string_view symbolName(StudioAnnotationAnimation animation) { return presentation(animation).symbol; }
std::string help(StudioAnnotationAnimation animation) { return presentation(animation).help; }

std::string title(StudioImageFrame frame) {
    switch (frame) {
    case StudioImageFrame::none: return "None";
    case StudioImageFrame::clean: return "Clean";
    case StudioImageFrame::polaroid: return "Polaroid";
    case StudioImageFrame::sticker: return "Sticker";
    case StudioImageFrame::glow: return "Glow";
    case StudioImageFrame::glass: return "Glass";
    }
    return "None";
}

std::optional<std::string> annotationWords(const StudioAnnotation& annotation) {
    if (annotation.kind != StudioAnnotationKind::text) return std::nullopt;
    // Qt's notion of a blank covers the Unicode spaces and line breaks too.
    const QString words = QString::fromStdString(annotation.text).trimmed();
    if (words.isEmpty()) return std::nullopt;
    return words.toStdString();
}

std::string annotationLabelText(const StudioAnnotation& annotation) {
    return annotationWords(annotation).value_or(title(annotation.kind));
}

}  // namespace studio::render
