// Annotation commands: add a mark or a picture at the playhead, one undoable change, live drag
// steps, start and end at the playhead, removal, and the annotation lane's blocks.

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QImageReader>

#include "foundation/AtomicFile.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "studio/model/AnnotationImageImport.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/render/StudioAnnotationPresentation.h"
#include "studio/render/StudioAnnotationTiming.h"

namespace studio {

namespace {

namespace json = foundation::json;
using render::StudioAnnotationKind;

constexpr double kShortestAnnotation = 0.4;
constexpr double kNewAnnotationLength = 3;
constexpr std::size_t kLongestText = 80;

StudioAnnotation kept(const render::StudioAnnotation& annotation) {
    return StudioAnnotation{json::Coder<render::StudioAnnotation>::encode(annotation, json::Coding::Session)};
}

std::optional<foundation::Uuid> idOf(const StudioAnnotation& annotation) {
    const auto found = annotation.fields.find("id");
    if (found == annotation.fields.end() || !found->is_string()) return std::nullopt;
    return foundation::Uuid::fromString(found->get<std::string>());
}

// The first 80 characters (not bytes) of UTF-8 text.
std::string cutText(const std::string& text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters == kLongestText) return text.substr(0, i);
        ++characters;
    }
    return text;
}

std::string lowercase(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// --- The list --------------------------------------------------------------------------------

std::vector<render::StudioAnnotation> RecordingStudioModel::decodedAnnotations() const {
    return render::decodeAnnotations(m_annotations);
}

void RecordingStudioModel::replaceAnnotations(std::vector<StudioAnnotation> annotations, const std::string& actionName) {
    if (annotations == m_annotations) return;
    registerUndo(actionName, [previous = m_annotations, actionName](RecordingStudioModel& model) {
        model.replaceAnnotations(previous, actionName);
    });
    write(StudioProperty::annotations, m_annotations, std::move(annotations));
    if (m_selectedAnnotationID &&
        std::ranges::none_of(m_annotations, [&](const auto& a) { return idOf(a) == m_selectedAnnotationID; })) {
        setSelectedAnnotationID(std::nullopt);
    }
    scheduleProjectSave();
}

render::StudioAnnotation RecordingStudioModel::sanitizedAnnotation(render::StudioAnnotation a) const {
    const double d = m_sourceDuration;
    a.start = std::min(std::max(d - kShortestAnnotation, 0.0), std::max(a.start, 0.0));
    a.end = std::min(std::max(d, a.start), std::max(a.end, a.start + kShortestAnnotation));
    a.size = std::clamp(a.size, 0.5, 2.5);
    UnitRect& r = a.rect;
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    r.width = std::clamp(r.width, 0.02, 1.0);
    r.height = std::clamp(r.height, 0.02, 1.0);
    r.x = std::clamp(r.x, -r.width / 2, 1 - r.width / 2);
    r.y = std::clamp(r.y, -r.height / 2, 1 - r.height / 2);
    for (UnitPoint* point : {&a.tail, &a.head, &a.center}) {
        point->x = std::clamp(point->x, 0.0, 1.0);
        point->y = std::clamp(point->y, 0.0, 1.0);
    }
    a.text = cutText(a.text);
    return a;
}

std::optional<TimeRange> RecordingStudioModel::newAnnotationTimes() {
    if (!m_isLoaded || !(m_duration >= kShortestAnnotation) || !(m_sourceDuration > 0)) return std::nullopt;
    pause();
    const double editorStart = std::min(std::max(m_currentTime, 0.0), std::max(m_duration - kShortestAnnotation, 0.0));
    const double editorEnd = std::min(editorStart + kNewAnnotationLength, m_duration);
    const double start = sourceTime(editorStart);
    double end = sourceTime(editorEnd);
    if (end - start < kShortestAnnotation) end = std::min(start + kNewAnnotationLength, m_sourceDuration);
    return TimeRange{start, end};
}

void RecordingStudioModel::appendAnnotation(const render::StudioAnnotation& annotation, const std::string& actionName) {
    const render::StudioAnnotation clean = sanitizedAnnotation(annotation);
    commitAnnotationEdit("Edit Annotation");
    std::vector<StudioAnnotation> annotations = m_annotations;
    annotations.push_back(kept(clean));
    replaceAnnotations(std::move(annotations), actionName);
    selectAnnotation(clean.id);
}

// --- Adding ----------------------------------------------------------------------------------

void RecordingStudioModel::addAnnotation(StudioAnnotationKind kind) {
    if (kind == StudioAnnotationKind::image) return;  // the window asks for a picture, then addImage()
    const double editorStart =
        std::min(std::max(m_currentTime, 0.0), std::max(m_duration - kShortestAnnotation, 0.0));
    const auto times = newAnnotationTimes();
    if (!times) return;
    const PreviewViewport view = previewViewport(editorStart);
    const double k = 1 / std::max(view.magnification * contentMagnification(), 1.0);
    const auto inner = [](double v) { return std::clamp(v, 0.02, 0.98); };

    render::StudioAnnotation a;
    a.kind = kind;
    a.start = times->lower;
    a.end = times->upper;
    const double w = 0.3 * k;
    const double h = 0.2 * k;
    a.rect = UnitRect{std::clamp(view.center.x - w / 2, 0.0, 1 - w), std::clamp(view.center.y - h / 2, 0.0, 1 - h), w, h};
    const UnitPoint c{inner(view.center.x), inner(view.center.y)};
    a.head = c;
    a.center = c;
    a.tail = UnitPoint{inner(c.x - 0.14 * k), inner(c.y + 0.12 * k)};
    const bool text = kind == StudioAnnotationKind::text;
    a.text = text ? "Look here" : "";
    a.color = text ? render::StudioAnnotationColor::yellow : render::StudioAnnotationColor::red;
    a.animation = text ? render::StudioAnnotationAnimation::rise : render::StudioAnnotationAnimation::none;
    a.size = 1;
    a.imageName.reset();
    a.frameStyle = render::StudioImageFrame::clean;
    a.cornerRoundness = 0.12;
    a.imageOpacity = 1;
    appendAnnotation(a, "Add " + render::title(kind));
}

std::filesystem::path RecordingStudioModel::assetsFolder() const {
    if (m_session) return m_sessionURL;
    return m_bareImagesDirectory;
}

void RecordingStudioModel::showImageImportFailure(const std::filesystem::path& file) {
    foundation::log::notice("Studio: a picture could not be added");
    if (m_services.showNotice) {
        m_services.showNotice("That image couldn't be added",
                              file.filename().string() + " isn't a picture Kestrel Capture can read.");
    }
}

void RecordingStudioModel::addImage(const std::filesystem::path& file) {
    if (!m_isLoaded || !(m_duration >= kShortestAnnotation) || !(m_sourceDuration > 0)) return;
    if (!confirmSessionFolder()) return;
    const std::filesystem::path folder = assetsFolder();
    if (folder.empty()) return showImageImportFailure(file);
    std::error_code ignored;
    // The session folder is private already; a movie opened directly gets a private folder of
    // its own, and the copies in it are the user's alone.
    std::optional<std::filesystem::perms> mode;
    if (m_session) {
        (void)foundation::createFolders(folder);
    } else {
        (void)foundation::createPrivateFolders(folder);
        mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    }

    std::string extension = lowercase(file.extension().string());
    if (!extension.empty()) extension.erase(0, 1);
    if (extension.empty()) extension = "png";
    const bool drawn = extension == "svg" || extension == "pdf";
    const std::string name = "image-" + foundation::Uuid::make().toString() + "." + (drawn ? "png" : extension);
    const std::filesystem::path target = folder / name;
    if (drawn) {
        const auto data = rasterizedPNGData(file);
        if (!data) return showImageImportFailure(file);
        const std::string_view bytes(data->constData(), static_cast<std::size_t>(data->size()));
        const auto written = mode ? foundation::writeFileAtomically(target, bytes, *mode)
                                  : foundation::writeFileAtomically(target, bytes);
        if (!written) return showImageImportFailure(file);
    } else if (!foundation::copyFile(file, target, mode)) {
        return showImageImportFailure(file);
    }
    render::StudioAnnotationImages& images = render::StudioAnnotationImages::shared();
    images.addSearchDirectory(folder);
    const QImage picture = images.image(name);
    if (picture.isNull()) {
        // Not left behind: no mark refers to it, so nothing would ever take it out of the folder.
        std::filesystem::remove(target, ignored);
        return showImageImportFailure(file);
    }

    const auto times = newAnnotationTimes();
    if (!times) return;
    const double f = m_videoSize.height() > 0 ? 0.25 * m_videoSize.width() / m_videoSize.height() : 0.25 * 16 / 9;
    const double aspect = static_cast<double>(picture.width()) / std::max(1, picture.height());
    const double h = std::min(f / aspect, 0.6);

    render::StudioAnnotation a;
    a.kind = StudioAnnotationKind::image;
    a.start = times->lower;
    a.end = times->upper;
    a.rect = UnitRect{0.375, 0.5 - h / 2, 0.25, h};
    a.tail = UnitPoint{0.35, 0.62};
    a.head = UnitPoint{0.5, 0.5};
    a.center = UnitPoint{0.5, 0.5};
    a.text.clear();
    a.color = render::StudioAnnotationColor::blue;
    a.size = 1;
    a.animation = render::StudioAnnotationAnimation::none;
    a.imageOpacity = 1;
    a.imageName = name;
    // The file's own pixel format tells transparency; the store may widen it for drawing.
    const QImage::Format format = QImageReader(QString::fromStdString(target.string())).imageFormat();
    const bool transparent = format == QImage::Format_Invalid
                                 ? picture.hasAlphaChannel()
                                 : QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
    a.frameStyle = transparent ? render::StudioImageFrame::sticker : render::StudioImageFrame::clean;
    a.cornerRoundness = transparent ? 0 : 0.12;
    appendAnnotation(a, "Add Image");
}

// --- Changing --------------------------------------------------------------------------------

void RecordingStudioModel::applyAnnotationChange(const render::StudioAnnotation& annotation,
                                                 const std::string& actionName) {
    const auto index = std::ranges::find_if(m_annotations, [&](const auto& a) { return idOf(a) == annotation.id; });
    if (index == m_annotations.end()) return;
    const auto position = index - m_annotations.begin();
    commitAnnotationEdit("Edit Annotation");
    std::vector<StudioAnnotation> annotations = m_annotations;
    annotations[static_cast<std::size_t>(position)] = kept(sanitizedAnnotation(annotation));
    replaceAnnotations(std::move(annotations), actionName);
}

void RecordingStudioModel::updateAnnotation(const render::StudioAnnotation& annotation) {
    const auto index = std::ranges::find_if(m_annotations, [&](const auto& a) { return idOf(a) == annotation.id; });
    if (index == m_annotations.end()) return;
    StudioAnnotation changed = kept(sanitizedAnnotation(annotation));
    if (changed == *index) return;
    std::vector<StudioAnnotation> annotations = m_annotations;
    annotations[static_cast<std::size_t>(index - m_annotations.begin())] = std::move(changed);
    write(StudioProperty::annotations, m_annotations, std::move(annotations));
    scheduleProjectSave();
}

std::optional<render::StudioAnnotation> RecordingStudioModel::selectedAnnotation() const {
    if (!m_selectedAnnotationID) return std::nullopt;
    for (const auto& stored : m_annotations) {
        if (idOf(stored) != m_selectedAnnotationID) continue;
        auto decoded = render::decodeAnnotations({stored});
        if (!decoded.empty()) return decoded.front();
    }
    return std::nullopt;
}

void RecordingStudioModel::revealAnnotation(const render::StudioAnnotation& annotation) {
    const auto slices = m_clipTimeline.slices(annotation.start, annotation.end);
    if (slices.empty()) return;
    const double first = slices.front().editorStart;
    const double span = slices.back().editorEnd - first;
    pause();
    seek(first + std::max(0.0, std::min(render::entranceDuration(annotation), span * 0.5)));
}

void RecordingStudioModel::startSelectedAnnotation(double editorTime) {
    auto selected = selectedAnnotation();
    if (!selected) return;
    const double src = sourceTime(std::clamp(editorTime, 0.0, std::max(m_duration, 0.0)));
    selected->start = std::min(src, selected->end - kShortestAnnotation);
    applyAnnotationChange(*selected, "Start Annotation Here");
}

void RecordingStudioModel::endSelectedAnnotation(double editorTime) {
    auto selected = selectedAnnotation();
    if (!selected) return;
    const double src = sourceTime(std::clamp(editorTime, 0.0, std::max(m_duration, 0.0)));
    selected->end = std::max(src, selected->start + kShortestAnnotation);
    applyAnnotationChange(*selected, "End Annotation Here");
}

void RecordingStudioModel::removeAnnotation(const foundation::Uuid& annotationID) {
    // A copy: the caller's id may lie in the list the pending edit's commit replaces.
    const foundation::Uuid id = annotationID;
    commitAnnotationEdit("Edit Annotation");
    std::vector<StudioAnnotation> annotations = m_annotations;
    std::erase_if(annotations, [&](const StudioAnnotation& a) { return idOf(a) == id; });
    replaceAnnotations(std::move(annotations), "Remove Annotation");
}

std::vector<RecordingAnnotationTimelineBlock> RecordingStudioModel::annotationBlocks() const {
    std::vector<RecordingAnnotationTimelineBlock> blocks;
    for (auto& annotation : decodedAnnotations()) {
        const auto slices = m_clipTimeline.slices(annotation.start, annotation.end);
        if (slices.empty()) continue;
        const double start = slices.front().editorStart;
        const double end = slices.back().editorEnd;
        blocks.push_back({std::move(annotation), start, end});
    }
    return blocks;
}

}  // namespace studio
