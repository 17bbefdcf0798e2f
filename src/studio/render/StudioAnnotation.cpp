#include "studio/render/StudioAnnotation.h"

#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cctype>

namespace studio::render {

namespace json = foundation::json;

namespace {

constexpr int kMaxPicturePixels = 2400;

std::vector<double> encodePoint(UnitPoint point) { return {point.x, point.y}; }

// A point stored as [x, y]; anything else fails the record.
UnitPoint readPoint(const json::ObjectReader& in, std::string_view key, UnitPoint fallback) {
    const auto pair = in.value<std::vector<double>>(key, {fallback.x, fallback.y});
    if (pair.size() != 2) {
        // Reading a number where the second array should be reports the key's path.
        (void)in.required<std::vector<std::vector<double>>>(key);
        return fallback;
    }
    return {pair[0], pair[1]};
}

}  // namespace

SrgbComponents components(StudioAnnotationColor color) {
    switch (color) {
        case StudioAnnotationColor::red: return {0.96, 0.26, 0.24};
        case StudioAnnotationColor::orange: return {1.0, 0.58, 0.0};
        case StudioAnnotationColor::yellow: return {1.0, 0.84, 0.04};
        case StudioAnnotationColor::green: return {0.16, 0.78, 0.45};
        case StudioAnnotationColor::blue: return {0.04, 0.52, 1.0};
        case StudioAnnotationColor::purple: return {0.66, 0.35, 0.95};
        case StudioAnnotationColor::white: return {1.0, 1.0, 1.0};
        case StudioAnnotationColor::black: return {0.08, 0.08, 0.09};
    }
    return {};
}

SrgbComponents labelColor(StudioAnnotationColor color) {
    const SrgbComponents c = components(color);
    const double luma = 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
    if (luma > 0.62) return {0.07, 0.07, 0.08};
    return {1, 1, 1};
}

std::string title(StudioAnnotationColor color) {
    std::string name(json::enumName(color));
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

const std::vector<StudioAnnotationAnimation>& supportedAnimations(StudioAnnotationKind kind) {
    using A = StudioAnnotationAnimation;
    static const std::vector<A> all{A::none, A::fade, A::rise, A::pop, A::slide, A::typewriter};
    static const std::vector<A> moving{A::none, A::fade, A::rise, A::pop, A::slide};
    static const std::vector<A> fading{A::none, A::fade};
    switch (kind) {
        case StudioAnnotationKind::text: return all;
        case StudioAnnotationKind::arrow:
        case StudioAnnotationKind::box:
        case StudioAnnotationKind::image: return moving;
        case StudioAnnotationKind::spotlight:
        case StudioAnnotationKind::blur: return fading;
    }
    return fading;
}

StudioAnnotationAnimation StudioAnnotation::effectiveAnimation() const {
    const auto& offered = supportedAnimations(kind);
    if (std::find(offered.begin(), offered.end(), animation) != offered.end()) return animation;
    return StudioAnnotationAnimation::fade;
}

StudioAnnotation StudioAnnotation::moved(double dx, double dy) const {
    StudioAnnotation copy = *this;
    const auto clampUnit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    switch (kind) {
        case StudioAnnotationKind::box:
        case StudioAnnotationKind::spotlight:
        case StudioAnnotationKind::blur:
        case StudioAnnotationKind::image: {
            const double w = rect.width;
            const double h = rect.height;
            copy.rect.x = std::min(1 - w / 2, std::max(-w / 2, rect.x + dx));
            copy.rect.y = std::min(1 - h / 2, std::max(-h / 2, rect.y + dy));
            break;
        }
        case StudioAnnotationKind::text:
            copy.center = {clampUnit(center.x + dx), clampUnit(center.y + dy)};
            break;
        case StudioAnnotationKind::arrow:
            copy.tail = {clampUnit(tail.x + dx), clampUnit(tail.y + dy)};
            copy.head = {clampUnit(head.x + dx), clampUnit(head.y + dy)};
            break;
    }
    return copy;
}

void StudioAnnotation::encode(json::ObjectWriter& out) const {
    out.set("id", id);
    out.set("kind", kind);
    out.set("start", start);
    out.set("end", end);
    out.set("rect", rect);
    out.set("tail", encodePoint(tail));
    out.set("head", encodePoint(head));
    out.set("center", encodePoint(center));
    out.set("text", text);
    out.set("color", color);
    out.set("size", size);
    if (kind == StudioAnnotationKind::image) {
        out.setIfPresent("imageName", imageName);
        out.set("frameStyle", frameStyle);
        out.set("cornerRoundness", cornerRoundness);
        out.set("imageOpacity", imageOpacity);
    }
    out.set("animation", animation);
}

std::expected<StudioAnnotation, json::DecodeError> StudioAnnotation::decode(const json::ObjectReader& in) {
    StudioAnnotation mark;
    if (auto id = in.optional<foundation::Uuid>("id")) mark.id = *id;
    mark.kind = in.required<StudioAnnotationKind>("kind");
    mark.start = in.required<double>("start");
    mark.end = in.required<double>("end");
    mark.rect = in.value<UnitRect>("rect", mark.rect);
    mark.tail = readPoint(in, "tail", mark.tail);
    mark.head = readPoint(in, "head", mark.head);
    mark.center = readPoint(in, "center", mark.center);
    mark.text = in.value<std::string>("text", "");
    mark.color = in.value("color", StudioAnnotationColor::red);
    mark.size = in.value("size", 1.0);
    mark.imageName = in.optional<std::string>("imageName");
    mark.frameStyle = in.value("frameStyle", StudioImageFrame::clean);
    mark.cornerRoundness = in.value("cornerRoundness", 0.12);
    mark.imageOpacity = in.value("imageOpacity", 1.0);
    mark.animation = in.value("animation", StudioAnnotationAnimation::none);
    return in.finish(std::move(mark));
}

std::vector<StudioAnnotation> decodeAnnotations(const std::vector<studio::StudioAnnotation>& stored,
                                               const json::Path& path) {
    std::vector<StudioAnnotation> marks;
    marks.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const json::Path at(path, i);
        auto mark = json::Coder<StudioAnnotation>::decode(stored[i].fields, json::Coding::Session, at);
        if (mark) {
            marks.push_back(std::move(*mark));
        } else {
            at.drop(mark.error());
        }
    }
    return marks;
}

StudioAnnotationImages& StudioAnnotationImages::shared() {
    static StudioAnnotationImages store;
    return store;
}

void StudioAnnotationImages::addSearchDirectory(const std::filesystem::path& folder) {
    std::lock_guard lock(m_lock);
    if (std::find(m_directories.begin(), m_directories.end(), folder) == m_directories.end()) {
        m_directories.push_back(folder);
    }
}

bool StudioAnnotationImages::isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

QImage StudioAnnotationImages::image(const std::string& name) {
    if (!isPlainFileName(name)) return {};
    std::vector<std::filesystem::path> folders;
    {
        std::lock_guard lock(m_lock);
        if (auto found = m_images.find(name); found != m_images.end()) return found->second;
        folders = m_directories;
    }
    for (const auto& folder : folders) {
        QImageReader reader(QString::fromStdString((folder / name).string()));
        reader.setAutoTransform(true);
        if (!reader.canRead()) continue;
        QSize size = reader.size();
        if (size.isValid() && std::max(size.width(), size.height()) > kMaxPicturePixels) {
            size.scale(kMaxPicturePixels, kMaxPicturePixels, Qt::KeepAspectRatio);
            reader.setScaledSize(size);
        }
        QImage picture = reader.read();
        if (picture.isNull()) continue;
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        std::lock_guard lock(m_lock);
        m_images[name] = picture;
        return picture;
    }
    return {};
}

}  // namespace studio::render
