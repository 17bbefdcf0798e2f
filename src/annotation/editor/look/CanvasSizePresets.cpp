#include "annotation/editor/look/CanvasSizePresets.h"

namespace annotation {

std::string_view socialTitle(AnnotationBackgroundAspectRatio aspect) {
    using A = AnnotationBackgroundAspectRatio;
    switch (aspect) {
        case A::automatic: return "Auto - fit the screenshot";
        case A::square: return "Square post  1:1";
        case A::fourThree: return "4:3  Standard";
        case A::threeTwo: return "3:2";
        case A::sixteenNine: return "Wide post, video thumbnail  16:9";
        case A::fourFive: return "Portrait post  4:5";
        case A::nineSixteen: return "Story, short video  9:16";
        case A::linkPreview: return "Link preview  1.91:1";
        case A::productHunt: return "Gallery image  1270\u00D7760";
    }
    return "Auto - fit the screenshot";
}

}  // namespace annotation
