#include "app/UpdaterManager.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeUpdater.h"
#include "platform/linux/PackageManagedUpdater.h"

namespace app {
namespace {

TEST(UpdaterManagerTest, MirrorsWhetherACheckIsPossible) {
    platform::FakeUpdater updater;
    updater.setCanCheckForUpdates(true);
    UpdaterManager manager(updater);
    EXPECT_TRUE(manager.canCheckForUpdates());  // the first value arrives at once

    int changed = 0;
    QObject::connect(&manager, &UpdaterManager::canCheckForUpdatesChanged,
                     [&changed] { ++changed; });
    updater.setCanCheckForUpdates(false);
    EXPECT_FALSE(manager.canCheckForUpdates());
    EXPECT_EQ(changed, 1);
}

TEST(UpdaterManagerTest, StartsOnceAndChecksOnlyWhenPossible) {
    platform::FakeUpdater updater;
    UpdaterManager manager(updater);
    manager.startUpdater();
    manager.startUpdater();
    EXPECT_EQ(updater.starts, 1);

    manager.checkForUpdates();
    EXPECT_EQ(updater.checks, 0);
    updater.setCanCheckForUpdates(true);
    manager.checkForUpdates();
    EXPECT_EQ(updater.checks, 1);
}

TEST(UpdaterManagerTest, APackageManagedProgramNeverOffersACheck) {
    platform::PackageManagedUpdater updater;
    UpdaterManager manager(updater);
    manager.startUpdater();
    EXPECT_FALSE(manager.canCheckForUpdates());
    EXPECT_FALSE(updater.unavailableReason().empty());
}

}  // namespace
}  // namespace app
