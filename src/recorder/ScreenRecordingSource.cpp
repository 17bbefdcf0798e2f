#include "recorder/ScreenRecordingSource.h"

#include <cmath>

namespace recorder {

namespace {

std::string trimmed(const std::string& text) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && isSpace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::string sizeText(double width, double height) {
    return std::to_string(static_cast<long long>(std::round(width))) + " × " +
           std::to_string(static_cast<long long>(std::round(height)));
}

}  // namespace

std::string sourceLabel(const ScreenRecordingSource& source) {
    switch (source.kind) {
    case ScreenRecordingSource::Kind::fullscreen: {
        const QRectF frame = source.display ? source.display->frame : QRectF();
        return "Screen · " + std::to_string(static_cast<long long>(frame.width())) + " × " +
               std::to_string(static_cast<long long>(frame.height()));
    }
    case ScreenRecordingSource::Kind::window: {
        const std::string app = trimmed(source.windowOwnerName);
        const std::string title = trimmed(source.window ? source.window->title : std::string());
        if (app.empty() && title.empty()) return "Window";
        if (app.empty()) return title;
        if (title.empty() || title == app) return app;
        return app + " · " + title;
    }
    case ScreenRecordingSource::Kind::area:
        return "Area · " + sizeText(source.area.width(), source.area.height());
    }
    return {};
}

std::string sourceSymbolName(const std::optional<ScreenRecordingSource>& source) {
    if (!source) return "rectangle.dashed";
    switch (source->kind) {
    case ScreenRecordingSource::Kind::fullscreen: return "display";
    case ScreenRecordingSource::Kind::window: return "macwindow";
    case ScreenRecordingSource::Kind::area: return "rectangle.dashed";
    }
    return "rectangle.dashed";
}

CaptureTargetRequest captureTargetRequest(const ScreenRecordingSource& source,
                                          bool capturesSystemAudio,
                                          std::optional<std::string> microphone) {
    return {
        .kind = source.kind,
        .display = source.display,
        .displayID = source.displayID,
        .window = source.window,
        .windowScale = source.windowScale,
        .area = source.area,
        .capturesSystemAudio = capturesSystemAudio,
        .microphoneDeviceID = std::move(microphone),
    };
}

}  // namespace recorder
