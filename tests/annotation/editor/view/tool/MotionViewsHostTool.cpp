// Shows the Motion inspector's pages, the Motion canvas bar and the export card over a session
// on a generated screenshot, and writes a picture of the window: for looking at them in the
// light and the dark appearance.
//   kc_motion_views_host <out.png> light|dark [pages|rest]
// "pages": Shots, Movement and Scenes; "rest": Music, Export, the bar and the card.
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <filesystem>
#include <iostream>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/view/MotionCanvasBar.h"
#include "annotation/editor/view/MotionExportCard.h"
#include "annotation/editor/view/MotionInspector.h"
#include "foundation/Clock.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/QtScheduler.h"
#include "platform/linux/QtImageCodec.h"
#include "ui/DesignTokens.h"

#include "HostToolPage.h"

namespace fs = std::filesystem;
using namespace annotation;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: kc_motion_views_host <out.png> light|dark [pages|rest]\n";
        return 2;
    }
    QApplication app(argc, argv);
    const bool dark = std::string(argv[2]) == "dark";
    const bool rest = argc > 3 && std::string(argv[3]) == "rest";
    ui::setAppAppearance(dark ? ui::Appearance::dark : ui::Appearance::light);

    QTemporaryDir folder;
    const fs::path root = folder.path().toStdString();
    const fs::path shot = root / "shot.png";
    const QImage picture = host_tool::samplePage();
    picture.save(QString::fromStdString(shot.string()));

    platform::Defaults defaults(root / "defaults.json");
    platform::QtImageCodec codec;
    platform::QtMainThreadPoster poster;
    AnnotationEditorModel model(AnnotationEditorServices{defaults, codec, poster});
    model.load(shot);
    foundation::SystemClock clock;
    platform::QtScheduler scheduler;
    motion::ScreenshotMotionServices services{clock, scheduler, poster};
    services.storageRoot = [root] { return root; };
    motion::ScreenshotMotionSession session(std::move(services));
    session.attach(model);
    motion::MotionPlan plan = session.plan();
    plan.intro.isOn = true;
    plan.intro.title = "Kestrel Capture";
    plan.intro.look = motion::MotionCardLook::blue;
    plan.outro.isOn = true;
    plan.outro.template_ = motion::MotionCardTemplate::bar;
    plan.shots[1].title = "The red box";
    session.setPlan(plan);
    session.select(plan.shots[1].id);

    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, ui::tokens::windowBackground.resolve(ui::appAppearance()));
    palette.setColor(QPalette::WindowText, ui::tokens::textPrimary.resolve(ui::appAppearance()));
    palette.setColor(QPalette::Text, ui::tokens::textPrimary.resolve(ui::appAppearance()));
    palette.setColor(QPalette::Base, ui::tokens::controlFill.resolve(ui::appAppearance()));
    palette.setColor(QPalette::Button, ui::tokens::controlFill.resolve(ui::appAppearance()));
    palette.setColor(QPalette::ButtonText, ui::tokens::textPrimary.resolve(ui::appAppearance()));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    const MotionPagePicture pagePicture{picture.scaled(480, 300), QSizeF(1440, 900), {}};
    const auto addInspector = [&](MotionInspectorSection section) {
        auto* inspector = new MotionInspector(session, pagePicture, {}, &window);
        inspector->setSection(section);
        inspector->setFixedSize(388, 1040);
        row->addWidget(inspector, 0, Qt::AlignTop);
    };
    if (!rest) {
        addInspector(MotionInspectorSection::shots);
        addInspector(MotionInspectorSection::movement);
        addInspector(MotionInspectorSection::cards);
    } else {
        addInspector(MotionInspectorSection::music);
        addInspector(MotionInspectorSection::exportVideo);
        auto* column = new QVBoxLayout();
        column->setSpacing(24);
        column->addWidget(new MotionCanvasBar(session, &window), 0, Qt::AlignLeft);
        column->addWidget(new MotionExportCard(session, &window), 0, Qt::AlignLeft);
        column->addStretch(1);
        row->addLayout(column);
    }
    window.resize(rest ? 1300 : 1220, 1072);
    window.show();
    session.seek(3.4);
    host_tool::settle(1500);
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "couldn't write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
