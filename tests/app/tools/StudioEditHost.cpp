// A small window around the Studio model with the real players, for the desktop test of the
// Studio's edit commands until the Studio window stands: the player's picture, a clip strip
// (a click seeks there and selects the clip under it), a zoom lane and an annotation lane, and
// keys for the commands: S split at the playhead, Delete deletes the selection, Z adds a zoom,
// T a text annotation, Ctrl+Z undoes, Ctrl+Shift+Z redoes, Space plays or pauses.
//
// Usage: kc_studio_edit_host SESSION_FOLDER STATUS_FILE
// After every change it rewrites STATUS_FILE with one line of key=value pairs a script reads.

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/QtScheduler.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMoviePlayer.h"
#include "platform/linux/PulseAudioOutput.h"
#include "recorder/StudioProjectRegistry.h"
#include "studio/model/RecordingStudioModel.h"

namespace {

namespace fs = std::filesystem;
using studio::RecordingStudioModel;

constexpr int kWidth = 960;
constexpr int kPictureHeight = 540;
constexpr int kLaneHeight = 40;

class StudioEditHost final : public QWidget {
public:
    StudioEditHost(RecordingStudioModel& model, QString statusFile) : m_model(model), m_statusFile(std::move(statusFile)) {
        setWindowTitle("Studio edits");
        setFixedSize(kWidth, kPictureHeight + 3 * kLaneHeight + 40);
        setFocusPolicy(Qt::StrongFocus);
        QObject::connect(&m_model, &RecordingStudioModel::propertyChanged, this, [this] {
            writeStatus();
            update();
        });
        m_model.screenPlayer().setFrameHandler([this] { update(); });
    }

    void writeStatus() {
        const auto& m = m_model;
        QString line = QString("loaded=%1 playing=%2 duration=%3 time=%4 clips=%5 zooms=%6 annotations=%7 "
                               "undo=%8 redo=%9 error=%10\n")
                           .arg(m.isLoaded())
                           .arg(m.isPlaying())
                           .arg(m.duration(), 0, 'f', 4)
                           .arg(m.currentTime(), 0, 'f', 4)
                           .arg(m.clipTimeline().segments.size())
                           .arg(m.zoomCues().size())
                           .arg(m.annotations().size())
                           .arg(QString::fromStdString(m_model.editUndoManager().undoActionName()).replace(' ', '_'))
                           .arg(QString::fromStdString(m_model.editUndoManager().redoActionName()).replace(' ', '_'))
                           .arg(QString::fromStdString(m.loadError().value_or("")).replace(' ', '_'));
        QFile file(m_statusFile + ".part");
        if (file.open(QIODevice::WriteOnly)) {
            file.write(line.toUtf8());
            file.close();
            QFile::remove(m_statusFile);
            file.rename(m_statusFile);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(30, 30, 34));
        if (const auto frame = m_model.screenPlayer().currentFrame()) {
            const QSizeF scaled = QSizeF(frame->size()).scaled(QSizeF(kWidth, kPictureHeight), Qt::KeepAspectRatio);
            const QRectF target((kWidth - scaled.width()) / 2, 0, scaled.width(), scaled.height());
            painter.drawImage(target, *frame);
        }
        const double duration = std::max(m_model.duration(), 0.001);
        const auto x = [&](double editorTime) { return editorTime / duration * kWidth; };
        // Clips.
        int y = kPictureHeight + 10;
        for (const auto& segment : m_model.clipTimeline().segments) {
            const auto range = m_model.clipTimeline().editorRange(segment.id);
            if (!range) continue;
            const QRectF block(x(range->lower) + 1, y, x(range->upper) - x(range->lower) - 2, kLaneHeight - 6);
            const bool selected = m_model.selectedClipID() == segment.id;
            painter.fillRect(block, selected ? QColor(250, 180, 40) : QColor(70, 120, 220));
        }
        // Zooms and annotations.
        y += kLaneHeight;
        for (const auto& block : m_model.zoomBlocks()) {
            painter.fillRect(QRectF(x(block.editorStart), y, x(block.editorEnd) - x(block.editorStart), kLaneHeight - 6),
                             QColor(160, 90, 220));
        }
        y += kLaneHeight;
        for (const auto& block : m_model.annotationBlocks()) {
            painter.fillRect(QRectF(x(block.editorStart), y, x(block.editorEnd) - x(block.editorStart), kLaneHeight - 6),
                             QColor(240, 210, 60));
        }
        // The playhead and the undo state.
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(QPointF(x(m_model.currentTime()), kPictureHeight), QPointF(x(m_model.currentTime()), height() - 30));
        painter.drawText(QRect(10, height() - 26, kWidth - 20, 22), Qt::AlignLeft | Qt::AlignVCenter,
                         QString("%1 s of %2 s   Undo: %3   Redo: %4")
                             .arg(m_model.currentTime(), 0, 'f', 2)
                             .arg(m_model.duration(), 0, 'f', 2)
                             .arg(QString::fromStdString(m_model.editUndoManager().undoActionName()))
                             .arg(QString::fromStdString(m_model.editUndoManager().redoActionName())));
    }

    // A click on the clip strip moves the playhead there and selects the clip under it.
    void mousePressEvent(QMouseEvent* event) override {
        const QPointF at = event->position();
        if (at.y() < kPictureHeight + 10 || at.y() > kPictureHeight + 10 + kLaneHeight) return;
        const double t = at.x() / kWidth * m_model.duration();
        m_model.seek(t);
        if (const auto location = m_model.clipTimeline().location(t)) m_model.selectClip(location->segmentID);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const bool command = event->modifiers() & Qt::ControlModifier;
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        switch (event->key()) {
        case Qt::Key_S: m_model.splitClip(m_model.currentTime()); break;
        case Qt::Key_Delete: m_model.deleteSelection(); break;
        case Qt::Key_Z:
            if (command && shift) {
                m_model.redo();
            } else if (command) {
                m_model.undo();
            } else {
                m_model.addZoom(m_model.currentTime());
            }
            break;
        case Qt::Key_T: m_model.addAnnotation(studio::render::StudioAnnotationKind::text); break;
        case Qt::Key_Space: m_model.isPlaying() ? m_model.pause() : m_model.play(); break;
        default: QWidget::keyPressEvent(event); return;
        }
        writeStatus();
        update();
    }

private:
    RecordingStudioModel& m_model;
    QString m_statusFile;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) return 2;
    const fs::path session = argv[1];
    platform::QtScheduler scheduler;
    foundation::SystemClock clock;
    platform::FfmpegMovieAssetProbe probe;
    recorder::StudioProjectRegistry registry;
    foundation::SerialQueue queue{"studio-edit-host"};
    platform::Defaults defaults(session.parent_path() / "settings.json");
    studio::StudioModelServices services{clock, scheduler, platform::mainThreadPoster(), queue, probe, defaults};
    services.registry = &registry;
    services.temporaryFolder = session.parent_path();
    const auto player = [&] {
        return std::make_unique<platform::FfmpegMoviePlayer>(
            platform::mainThreadPoster(), scheduler,
            []() -> std::unique_ptr<platform::AudioOutput> { return std::make_unique<platform::PulseAudioOutput>(); },
            platform::FfmpegMoviePlayer::Options{});
    };
    RecordingStudioModel model(session, services, player(), player());
    StudioEditHost host(model, QString::fromLocal8Bit(argv[2]));
    host.move(0, 0);
    host.show();
    model.load();
    host.writeStatus();
    const int code = QApplication::exec();
    model.tearDown();
    return code;
}
