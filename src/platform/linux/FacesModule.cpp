// The faces module (kestrelcapture-faces.so): OpenCV's face detector, the person-segmentation
// network and the cut-out's filters, behind one table.
#include "platform/linux/RecognitionBackend.h"

#include "platform/linux/OpenCvFaceDetector.h"
#include "platform/linux/OpenCvImageAnalysis.h"
#include "platform/linux/OpenCvPersonCutout.h"

namespace platform {

namespace {

class OpenCvFaces final : public FacesBackend {
public:
    std::unique_ptr<FaceDetector> faceDetector() const override { return std::make_unique<OpenCvFaceDetector>(); }
    std::unique_ptr<ImageAnalysis> imageAnalysis() const override { return std::make_unique<OpenCvImageAnalysis>(); }
    std::unique_ptr<PersonCutout> personCutout(ImageAnalysis& analysis, bool smoothsOverTime) const override {
        return std::make_unique<OpenCvPersonCutout>(analysis, smoothsOverTime);
    }
};

}  // namespace

}  // namespace platform

extern "C" __attribute__((visibility("default"))) void* kestrelcapture_faces_backend() {
    static platform::OpenCvFaces faces;
    return static_cast<platform::FacesBackend*>(&faces);
}
