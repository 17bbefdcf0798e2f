// Shows the Look and Tilt panels side by side over an editor model holding a generated
// screenshot, and writes a picture of the window: for looking at both panels in the light and
// the dark appearance.
//   kc_inspector_panels_host <out.png> light|dark [plain|tilted|bare]
// "bare": no saved looks and no backdrop.
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <filesystem>
#include <iostream>

#include "annotation/editor/AnnotationBackgroundPresetStore.h"
#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/LookPanelLogic.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "annotation/editor/look/TiltPreset.h"
#include "annotation/editor/view/ScreenshotLookPanel.h"
#include "annotation/editor/view/ScreenshotTiltPanel.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/linux/QtImageCodec.h"
#include "ui/DesignTokens.h"

#include "HostToolPage.h"

namespace fs = std::filesystem;
using namespace annotation;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: kc_inspector_panels_host <out.png> light|dark [plain|tilted|bare]\n";
        return 2;
    }
    QApplication app(argc, argv);
    const bool dark = std::string(argv[2]) == "dark";
    const std::string state = argc > 3 ? argv[3] : "plain";
    const bool tilted = state == "tilted";
    const bool bare = state == "bare";
    ui::setAppAppearance(dark ? ui::Appearance::dark : ui::Appearance::light);

    QTemporaryDir folder;
    const fs::path root = folder.path().toStdString();
    const fs::path shot = root / "shot.png";
    host_tool::samplePage().save(QString::fromStdString(shot.string()));

    platform::Defaults defaults(root / "defaults.json");
    platform::QtImageCodec codec;
    platform::QtMainThreadPoster poster;
    AnnotationEditorModel model(AnnotationEditorServices{defaults, codec, poster});
    model.load(shot);
    AnnotationBackgroundPresetStore presets(defaults);

    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[4]);
    AnnotationBackgroundSettings tide = look;
    tide.style = BundledWallpapers::defaultWallpaper().backgroundStyle().value_or(look.style);
    tide.camera = camera(TiltPreset::isoLeft);
    if (!bare) {
        presets.savePreset("Sunset", look);
        presets.savePreset("Tide tilt", tide);
    }
    if (tilted) {
        look = tide;
        look.windowFrame = AnnotationWindowFrame::browser;
        look.browserAddress = "kestrel.example";
        look.border = applyFrameOutline(look.border, FrameOutline::light);
        look.progressiveBlur.isEnabled = true;
        look.camera.panX = 0.1;
    }
    model.setBackgroundSettings(bare ? AnnotationBackgroundSettings{} : look);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Look and Tilt"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, ui::tokens::windowBackground.resolve(ui::appAppearance()));
    palette.setColor(QPalette::WindowText, ui::tokens::textPrimary.resolve(ui::appAppearance()));
    palette.setColor(QPalette::Text, ui::tokens::textPrimary.resolve(ui::appAppearance()));
    palette.setColor(QPalette::Base, ui::tokens::controlFill.resolve(ui::appAppearance()));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(24);
    auto* lookPanel =
        new ScreenshotLookPanel(model, LookPanelHost{.defaults = defaults, .presets = presets}, &window);
    lookPanel->setFixedWidth(300);
    auto* tiltPanel = new ScreenshotTiltPanel(model, &window);
    tiltPanel->setFixedWidth(300);
    row->addWidget(lookPanel, 0, Qt::AlignTop);
    row->addWidget(tiltPanel, 0, Qt::AlignTop);
    window.resize(680, 1300);
    window.show();
    host_tool::settle(1500);
    const QPixmap picture = window.grab();
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "couldn't write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
