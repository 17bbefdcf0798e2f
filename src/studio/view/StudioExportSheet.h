#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QDialog>

#include "studio/document/RecordingClipTimeline.h"
#include "studio/view/StudioExportEstimate.h"

class QLabel;
class QPushButton;
class QGridLayout;

namespace platform {
class Defaults;
}
namespace ui {
class LookChips;
class EditorSwitch;
class RollingText;
class ChangeFade;
}  // namespace ui

namespace studio {

// The export sheet: format, frame rate, size, quality (or GIF against animated PNG), what
// happens after saving, sound and the advanced video options, with the output size and the
// estimate, for the whole video or the marked part. Export remembers the choices and hands
// them back; Cancel stores nothing. Window-modal on the Studio window (`open()`).
class StudioExportSheet : public QDialog {
    Q_OBJECT

public:
    struct Inputs {
        double duration = 0;
        QSizeF canvasSize;
        std::optional<TimeRange> part;
        VideoCompressionSettings settings;
        GIFExportOptions gifOptions;
        StudioExportFormat format = StudioExportFormat::mov;
        bool copiesToClipboard = false;
    };
    using OnExport = std::function<void(const StudioExportChoice&, std::optional<TimeRange>, bool copiesToClipboard)>;

    // `onExport` none: the sheet shows the choices but cannot export.
    StudioExportSheet(Inputs inputs, platform::Defaults& defaults, OnExport onExport, QWidget* parent = nullptr);

    // The state as the user left it.
    const VideoCompressionSettings& settings() const { return m_settings; }
    const GIFExportOptions& gifOptions() const { return m_gifOptions; }
    StudioExportFormat format() const { return m_format; }
    bool usesPart() const { return m_usesPart; }
    bool copiesToClipboard() const { return m_copiesToClipboard; }
    double exportLength() const;
    std::optional<StudioExportEstimate> estimate() const;
    std::string estimateLabelText() const;
    QPushButton* exportButton() const { return m_export; }

    void setFormat(StudioExportFormat format);
    void setUsesPart(bool usesPart);
    void setCopiesToClipboard(bool copies);
    void chooseVideoResolution(VideoCompressionResolution resolution);
    void chooseGifKind(GIFExportOptions::Kind kind);
    void exportNow();

private:
    void rebuild();

    Inputs m_inputs;
    platform::Defaults& m_defaults;
    OnExport m_onExport;
    VideoCompressionSettings m_settings;
    GIFExportOptions m_gifOptions;
    StudioExportFormat m_format;
    bool m_usesPart;
    bool m_copiesToClipboard;
    QWidget* m_body = nullptr;
    QPushButton* m_export = nullptr;
    ui::RollingText* m_estimate = nullptr;
    ui::ChangeFade* m_formatFade = nullptr;
    // What the last build showed, so the next one fades a changed caption in and rolls a
    // changed estimate from the figure it replaces.
    QString m_shownEstimate;
    std::map<int, std::string> m_shownCaptions;
};

}  // namespace studio
