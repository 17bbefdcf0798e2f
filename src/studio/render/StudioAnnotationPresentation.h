#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "studio/render/StudioAnnotation.h"
#include "ui/DesignTokens.h"

// How the kinds, entrances and picture frames of timed marks present themselves in the Studio:
// the titles, symbols, help texts and kind colours that the sidebar's annotate section, the
// timeline's annotation lane and the Add menu share.
namespace studio::render {

// Every kind, in declaration order (the order of the tiles and menus).
inline constexpr std::array kAnnotationKinds{StudioAnnotationKind::text,      StudioAnnotationKind::arrow,
                                             StudioAnnotationKind::box,       StudioAnnotationKind::spotlight,
                                             StudioAnnotationKind::blur,      StudioAnnotationKind::image};
// Every picture frame, in declaration order.
inline constexpr std::array kImageFrames{StudioImageFrame::none,    StudioImageFrame::clean, StudioImageFrame::polaroid,
                                         StudioImageFrame::sticker, StudioImageFrame::glow,  StudioImageFrame::glass};

// "Text", "Arrow", "Box", "Spotlight", "Blur", "Image".
std::string title(StudioAnnotationKind kind);
std::string_view symbolName(StudioAnnotationKind kind);
// What adding one does, for tooltips ("Add a label").
std::string help(StudioAnnotationKind kind);
// The kind's colour: a light and a dark value.
const ui::ColorToken& tint(StudioAnnotationKind kind);

// "None", "Fade", "Rise", "Pop", "Slide", "Type".
std::string title(StudioAnnotationAnimation animation);
std::string_view symbolName(StudioAnnotationAnimation animation);
std::string help(StudioAnnotationAnimation animation);

// "None", "Clean", "Polaroid", "Sticker", "Glow", "Glass".
std::string title(StudioImageFrame frame);

// A label's text without the blanks and line breaks around it; none for a label without words
// and for every other kind.
std::optional<std::string> annotationWords(const StudioAnnotation& annotation);
// The words a mark goes by in one line: its words, else the kind's title.
std::string annotationLabelText(const StudioAnnotation& annotation);

}  // namespace studio::render
