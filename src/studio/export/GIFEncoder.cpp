#include "studio/export/GIFEncoder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <system_error>

#include <QImage>

#include "foundation/Paths.h"
#include "studio/export/APNGWriter.h"
#include "studio/export/GIFWriter.h"

namespace studio {

namespace {

// A picture this much before its slot's time still counts for the slot.
constexpr double kSlack = 0.0005;

using Error = GIFEncoder::Error;

// The writer of one run, made at its first picture.
class Sink {
public:
    Sink(std::filesystem::path output, GIFExportOptions::Kind kind)
        : m_output(std::move(output)), m_kind(kind) {}

    bool started() const { return m_gif || m_apng; }

    std::expected<void, Error> add(const QImage& picture, int stamp) {
        if (!started()) {
            if (auto made = open(picture.width(), picture.height()); !made) return made;
        }
        if (m_apng) {
            auto chunks = APNGWriter::pngChunks(picture.constBits(), picture.bytesPerLine(),
                                                m_width, m_height);
            if (!chunks) return std::unexpected(Error(chunks.error()));
            if (m_apng->pending) {
                const int delay = std::max(1, stamp - m_apng->pending->at);
                if (auto written = m_apng->writeFrame(m_apng->pending->chunks, delay); !written)
                    return std::unexpected(Error(written.error()));
            }
            m_apng->pending = APNGWriter::Pending{.chunks = std::move(*chunks), .at = stamp};
            return {};
        }
        if (auto part = m_gif->changedPart(picture.constBits(), picture.bytesPerLine(), stamp)) {
            m_gif->batch.push_back(std::move(*part));
            if (m_gif->batch.size() >= static_cast<std::size_t>(GIFWriter::batchSize())) {
                if (auto flushed = m_gif->flushBatch(); !flushed)
                    return std::unexpected(Error(flushed.error()));
            }
        }
        return {};
    }

    std::expected<void, Error> finish(int endStamp) {
        const auto result = m_apng ? m_apng->finish(endStamp) : m_gif->finish(endStamp);
        if (!result) return std::unexpected(Error(result.error()));
        return {};
    }

    QSize size() const { return {m_width, m_height}; }

private:
    std::expected<void, Error> open(int width, int height) {
        m_width = width;
        m_height = height;
        if (m_kind == GIFExportOptions::Kind::apng) {
            auto writer = APNGWriter::create(m_output, width, height);
            if (!writer) return std::unexpected(Error(writer.error()));
            m_apng = std::move(*writer);
        } else {
            auto writer = GIFWriter::create(m_output, width, height);
            if (!writer) return std::unexpected(Error(writer.error()));
            m_gif = std::move(*writer);
        }
        return {};
    }

    std::filesystem::path m_output;
    GIFExportOptions::Kind m_kind;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<GIFWriter> m_gif;
    std::unique_ptr<APNGWriter> m_apng;
};

// The picture as 32-bit blue-first pixels of the writer's size; the decoder normally hands
// them out so already.
QImage writerPicture(QImage picture, QSize size) {
    if (picture.size() != size)
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    return picture;
}

}  // namespace

int GIFEncoder::stamp(int slot, int framesPerSecond) {
    const long long twice = 200LL * slot + framesPerSecond;
    return static_cast<int>(twice / (2LL * framesPerSecond));
}

std::expected<void, Error> GIFEncoder::encodeFrames(
    const platform::MovieReader& reader, const std::filesystem::path& movie,
    const std::filesystem::path& output, int framesPerSecond, GIFExportOptions::Kind kind,
    const Progress& progress, const platform::MovieReader::CancelCheck& isCancelled) {
    const int fps = std::clamp(framesPerSecond, 1, 50);
    const auto info = reader.probe(movie);
    if (!info) return std::unexpected(Error(info.error()));
    if (!info->duration || !std::isfinite(*info->duration) || *info->duration <= 0.0 || !info->hasVideo)
        return std::unexpected(Error(GIFError::noVideo));
    const double duration = *info->duration;

    auto decoder = reader.openFrameDecoder(
        movie, platform::FrameDecoderOptions{.pixelLayout = platform::FramePixelLayout::bgra},
        isCancelled);
    if (!decoder) return std::unexpected(Error(decoder.error()));

    (void)foundation::createFolders(output.parent_path());

    Sink sink(output, kind);
    const auto report = [&](double share) {
        if (progress) progress(share);
    };
    int nextSlot = 0;
    for (;;) {
        if (isCancelled && isCancelled()) return std::unexpected(Error(platform::MovieError::Cancelled));
        auto frame = (*decoder)->nextFrame();
        if (!frame) return std::unexpected(Error(frame.error()));
        if (!*frame) break;
        const double t = (*frame)->presentationTime;
        if (!std::isfinite(t) || static_cast<double>(nextSlot) / fps > t + kSlack ||
            (*frame)->image.isNull())
            continue;
        const QSize size = sink.started() ? sink.size() : (*frame)->image.size();
        const QImage picture = writerPicture(std::move((*frame)->image), size);
        if (auto added = sink.add(picture, stamp(nextSlot, fps)); !added) return added;
        report(std::min(1.0, t / duration));
        nextSlot = static_cast<int>(std::floor((t + kSlack) * fps)) + 1;
    }
    if (!sink.started()) return std::unexpected(Error(GIFError::noVideo));
    if (auto finished = sink.finish(static_cast<int>(std::llround(duration * 100.0))); !finished)
        return finished;
    report(1.0);
    return {};
}

std::string describe(const GIFEncoder::Error& error) {
    if (const auto* own = std::get_if<GIFEncoder::GIFError>(&error)) {
        return *own == GIFEncoder::GIFError::noVideo ? "There was no picture to make a GIF from."
                                                     : "The GIF couldn't be written.";
    }
    if (const auto* movie = std::get_if<platform::MovieError>(&error))
        return std::string(platform::describe(*movie));
    return describe(std::get<AnimatedImageError>(error));
}

}  // namespace studio
