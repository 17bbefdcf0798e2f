#include "app/DragEndWatcher.h"

#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace {

class DragEndWatcherTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
    }

    static void release(QWidget& target, Qt::MouseButton button) {
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), button,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }

    app::DragEndWatcher watcher;
    std::vector<std::string> log;
};

TEST_F(DragEndWatcherTest, TheFirstLeftReleaseEndsTheDragOnce) {
    QWidget widget;
    watcher.watch([&] { log.push_back("end"); });
    release(widget, Qt::RightButton);
    EXPECT_TRUE(log.empty());
    release(widget, Qt::LeftButton);
    release(widget, Qt::LeftButton);
    EXPECT_EQ(log, std::vector<std::string>{"end"});
    EXPECT_FALSE(watcher.isWatching());
}

TEST_F(DragEndWatcherTest, ASecondDragStartsBeforeTheFirstEnds) {
    const auto file = root() / "shot.png";
    writeFile(file, "png");
    auto first = app::dragItemProvider(
        file, [&] { log.push_back("start 1"); }, [&] { log.push_back("end 1"); }, watcher);
    auto second = app::dragItemProvider(
        file, [&] { log.push_back("start 2"); }, [&] { log.push_back("end 2"); }, watcher);
    EXPECT_EQ(log, (std::vector<std::string>{"start 1", "start 2", "end 1"}));
    watcher.finish();
    EXPECT_EQ(log, (std::vector<std::string>{"start 1", "start 2", "end 1", "end 2"}));
    watcher.finish();  // idle: nothing more
    EXPECT_EQ(log.size(), 4u);

    ASSERT_EQ(second->urls().size(), 1);
    EXPECT_EQ(second->urls()[0].toLocalFile().toStdString(), file.string());
}

TEST_F(DragEndWatcherTest, AnUnreadableFileStillDrags) {
    auto data = app::dragItemProvider(root() / "missing.png", {}, [] {}, watcher);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->urls().isEmpty());
    EXPECT_TRUE(watcher.isWatching());
}

}  // namespace
