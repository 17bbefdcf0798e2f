#include "platform/linux/FfmpegCameraCapture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/version_major.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "platform/linux/FfmpegFrameConverter.h"
#include "platform/linux/FfmpegHandles.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr QSize kPreferredSizes[] = {{1920, 1080}, {1280, 720}};
constexpr QSize kTestPatternSize{1280, 720};
constexpr int kTestPatternRate = 30;
// How long a read of the V4L2 node waits before looking again when no picture is there.
constexpr auto kIdleWait = std::chrono::milliseconds(2);
// A driver stamp further than this from the monotonic clock is from another clock.
constexpr double kStampTolerance = 10;

// The capture devices (V4L2, and lavfi for the test pattern) are registered from libavdevice,
// opened the first time a camera is: through libavfilter it brings some fifteen megabytes of
// libraries a program that never films would keep resident after its first recording.
bool registerCaptureDevices() {
    void* library = dlopen("libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    auto* registerAll = reinterpret_cast<void (*)()>(dlsym(library, "avdevice_register_all"));
    if (!registerAll) return false;
    registerAll();
    return true;
}

double uptimeNow() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

int interruptCheck(void* stopping) {
    return static_cast<std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

CameraError cameraError(int averror) {
    switch (averror) {
        case AVERROR(ENOENT):
        case AVERROR(ENODEV):
        case AVERROR(ENXIO): return CameraError::NotFound;
        case AVERROR(EBUSY): return CameraError::Busy;
        case AVERROR(EACCES):
        case AVERROR(EPERM): return CameraError::AccessDenied;
        default: return CameraError::Failed;
    }
}

// Where a camera identifier leads: a V4L2 node (a stable name under /dev/v4l/by-id, or a
// /dev/videoN node), or the test pattern.
struct Source {
    const char* format = "v4l2";
    std::string url;
    bool isTestPattern = false;
};

std::optional<Source> sourceFor(const std::string& deviceID, bool allowsTestPattern) {
    if (deviceID == kTestPatternCameraID) {
        if (!allowsTestPattern) return std::nullopt;
        return Source{"lavfi",
                      "testsrc2=size=" + std::to_string(kTestPatternSize.width()) + "x" +
                          std::to_string(kTestPatternSize.height()) +
                          ":rate=" + std::to_string(kTestPatternRate),
                      true};
    }
    // Only names the device list hands out: a node under /dev, or a by-id entry.
    const std::filesystem::path path(deviceID);
    if (path.parent_path() == "/dev" && path.filename().string().starts_with("video")) {
        return Source{"v4l2", deviceID, false};
    }
    if (deviceID.empty() || deviceID.find('/') != std::string::npos || deviceID == "." ||
        deviceID == "..") {
        return std::nullopt;
    }
    return Source{"v4l2", "/dev/v4l/by-id/" + deviceID, false};
}

}  // namespace

// An opened camera and its decoder; lives on the capture thread once started.
struct FfmpegCameraCapture::Device {
    FormatContext input;
    CodecContext decoder;
    int streamIndex = -1;
    bool isTestPattern = false;
    QSize size;

    static std::expected<Device, CameraError> open(const Source& source,
                                                   std::atomic<bool>& stopping) {
        static const bool registered = [] {
            installQuietFfmpegLog();
            return registerCaptureDevices();
        }();
        if (!registered) return std::unexpected(CameraError::Unsupported);
        const AVInputFormat* format = av_find_input_format(source.format);
        if (!format) return std::unexpected(CameraError::Unsupported);

        std::vector<std::optional<QSize>> sizes;
        if (!source.isTestPattern) {
            for (QSize size : kPreferredSizes) sizes.emplace_back(size);
        }
        sizes.emplace_back(std::nullopt);

        CameraError lastError = CameraError::Failed;
        for (const auto& size : sizes) {
            auto opened = openAt(source, format, size, stopping);
            if (opened) return opened;
            lastError = opened.error();
            // A missing or busy camera is so at every size.
            if (lastError != CameraError::Unsupported && lastError != CameraError::Failed) break;
        }
        return std::unexpected(lastError);
    }

    static std::expected<Device, CameraError> openAt(const Source& source,
                                                     const AVInputFormat* format,
                                                     std::optional<QSize> size,
                                                     std::atomic<bool>& stopping) {
        QuietFfmpegLog quiet;
        AVFormatContext* context = avformat_alloc_context();
        if (!context) return std::unexpected(CameraError::Failed);
        context->interrupt_callback = {interruptCheck, &stopping};
        // A camera is read without waiting, so that pictures that piled up while the handler
        // was busy can be skipped.
        if (!source.isTestPattern) context->flags |= AVFMT_FLAG_NONBLOCK;
        AVDictionary* options = nullptr;
        if (size) {
            const std::string text =
                std::to_string(size->width()) + "x" + std::to_string(size->height());
            av_dict_set(&options, "video_size", text.c_str(), 0);
        }
        const int opened = avformat_open_input(&context, source.url.c_str(), format, &options);
        av_dict_free(&options);
        if (opened < 0) return std::unexpected(cameraError(opened));

        Device device;
        device.input.reset(context);
        device.isTestPattern = source.isTestPattern;
        if (source.isTestPattern && avformat_find_stream_info(context, nullptr) < 0)
            return std::unexpected(CameraError::Failed);
        device.streamIndex = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (device.streamIndex < 0) return std::unexpected(CameraError::Unsupported);
        const AVCodecParameters* parameters = context->streams[device.streamIndex]->codecpar;
        device.size = QSize(parameters->width, parameters->height);
        // A driver that can't give the size asked for gives another one: try the next.
        if (size && device.size != *size) return std::unexpected(CameraError::Unsupported);
        if (device.size.isEmpty()) return std::unexpected(CameraError::Unsupported);

        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec) return std::unexpected(CameraError::Unsupported);
        device.decoder.reset(avcodec_alloc_context3(codec));
        if (!device.decoder ||
            avcodec_parameters_to_context(device.decoder.get(), parameters) < 0 ||
            avcodec_open2(device.decoder.get(), codec, nullptr) < 0) {
            return std::unexpected(CameraError::Unsupported);
        }
        return device;
    }
};

namespace {

// Reads, decodes, converts and hands on pictures until told to stop or the camera goes away.
class CaptureLoop {
public:
    CaptureLoop(std::atomic<bool>& stopping, CameraCapture::FrameHandler onFrame)
        : m_stopping(stopping),
          m_onFrame(std::move(onFrame)),
          m_converter(0, 0, FramePixelLayout::bgra),
          m_packet(av_packet_alloc()),
          m_newest(av_packet_alloc()),
          m_frame(av_frame_alloc()) {}

    template <typename Device>
    void run(Device& device) {
        if (!m_packet || !m_newest || !m_frame) return;
        const AVStream* stream = device.input->streams[device.streamIndex];
        const double timeBase = av_q2d(stream->time_base);
        const double interval = 1.0 / kTestPatternRate;
        std::optional<double> patternStart;
        while (!m_stopping) {
            const bool got = device.isTestPattern ? readNext(device) : readNewest(device);
            if (m_stopping) break;
            if (!got) {
                if (m_ended) break;
                std::this_thread::sleep_for(kIdleWait);
                continue;
            }
            double stamp = uptimeNow();
            if (device.isTestPattern) {
                // The pattern is made as fast as it is read: pace it as a camera would
                // deliver it. A picture whose moment passed while the handler or a busy
                // machine held the loop is delivered now and the pacing starts again from
                // it, as a camera that can't keep up gives fewer pictures, never none.
                const double at = m_newest->pts == AV_NOPTS_VALUE ? 0 : m_newest->pts * timeBase;
                if (!patternStart || stamp > *patternStart + at + interval)
                    patternStart = stamp - at;
                const double due = *patternStart + at;
                while (!m_stopping && uptimeNow() < due) {
                    std::this_thread::sleep_for(
                        std::chrono::duration<double>(std::min(due - uptimeNow(), 0.005)));
                }
                stamp = uptimeNow();
            } else if (m_newest->pts != AV_NOPTS_VALUE) {
                // The driver stamps pictures with the monotonic clock, in microseconds.
                const double driverStamp = m_newest->pts * timeBase;
                if (std::abs(driverStamp - stamp) < kStampTolerance) stamp = driverStamp;
            }
            deliver(device, stamp);
        }
    }

private:
    template <typename Device>
    bool readNext(Device& device) {
        while (!m_stopping) {
            const int read = av_read_frame(device.input.get(), m_newest.get());
            if (read < 0) {
                m_ended = read != AVERROR(EAGAIN);
                return false;
            }
            if (m_newest->stream_index == device.streamIndex) return true;
            av_packet_unref(m_newest.get());
        }
        return false;
    }

    // Every picture waiting in the driver is read; only the newest is kept.
    template <typename Device>
    bool readNewest(Device& device) {
        bool got = false;
        while (!m_stopping) {
            const int read = av_read_frame(device.input.get(), m_packet.get());
            if (read == AVERROR(EAGAIN)) break;
            if (read < 0) {
                m_ended = true;
                break;
            }
            if (m_packet->stream_index != device.streamIndex) {
                av_packet_unref(m_packet.get());
                continue;
            }
            av_packet_unref(m_newest.get());
            av_packet_move_ref(m_newest.get(), m_packet.get());
            got = true;
        }
        return got;
    }

    template <typename Device>
    void deliver(Device& device, double stamp) {
        AVCodecContext* decoder = device.decoder.get();
        const int sent = avcodec_send_packet(decoder, m_newest.get());
        av_packet_unref(m_newest.get());
        if (sent < 0) return;
        while (avcodec_receive_frame(decoder, m_frame.get()) == 0) {
            auto converted = m_converter.convert(*m_frame);
            av_frame_unref(m_frame.get());
            if (!converted) continue;
            m_onFrame(CameraFrame{mirrored(*converted), stamp});
        }
    }

    static QImage mirrored(const QImage& source) {
        QImage target(source.size(), QImage::Format_RGB32);
        const int width = source.width();
        for (int y = 0; y < source.height(); ++y) {
            const auto* from = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
            auto* to = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
            std::reverse_copy(from, from + width, to);
        }
        return target;
    }

    std::atomic<bool>& m_stopping;
    CameraCapture::FrameHandler m_onFrame;
    FfmpegFrameConverter m_converter;
    Packet m_packet;
    Packet m_newest;
    Frame m_frame;
    bool m_ended = false;
};

}  // namespace

FfmpegCameraCapture::FfmpegCameraCapture(bool allowsTestPattern)
    : m_allowsTestPattern(allowsTestPattern) {}

FfmpegCameraCapture::~FfmpegCameraCapture() {
    stop();
}

std::expected<QSize, CameraError> FfmpegCameraCapture::start(const std::string& deviceID,
                                                             FrameHandler onFrame) {
    stop();
    const auto source = sourceFor(deviceID, m_allowsTestPattern);
    if (!source) return std::unexpected(CameraError::NotFound);
    m_stopping = false;
    auto device = Device::open(*source, m_stopping);
    if (!device) return std::unexpected(device.error());
    const QSize size = device->size;
    m_thread = std::thread([this, device = std::move(*device), onFrame = std::move(onFrame)]() mutable {
        CaptureLoop loop(m_stopping, std::move(onFrame));
        loop.run(device);
    });
    return size;
}

void FfmpegCameraCapture::stop() {
    if (!m_thread.joinable()) return;
    m_stopping = true;
    m_thread.join();
}


}  // namespace platform
