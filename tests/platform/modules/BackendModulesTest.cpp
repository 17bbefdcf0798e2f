#include "platform/linux/BackendModules.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempStorage.h"

namespace {

namespace fs = std::filesystem;
using platform::BackendModuleName;
using platform::BackendModules;

// The table of the test module (module/TestBackendModule.cpp).
struct TestBackendTable {
    std::atomic<int> entries{0};
};

constexpr BackendModuleName kTestModule{"kestrelcapture-test.so", "kestrelcapture_test_backend", "Test support"};

class BackendModulesTest : public testing_support::TempStorage {};

TEST_F(BackendModulesTest, AMissingModuleIsReportedAsNotInstalledAndRemembered) {
    BackendModules modules({root() / "lib", root() / "other"});
    const BackendModuleName absent{"kestrelcapture-absent.so", "kestrelcapture_absent_backend", "Absent support"};

    const auto table = modules.table(absent);
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error().message, "Absent support is not installed: kestrelcapture-absent.so was not found in " +
                                         (root() / "lib").string() + " or " + (root() / "other").string());
    fs::create_directories(root() / "lib");
    fs::copy_file(fs::path(KC_TEST_MODULE_DIR) / kTestModule.file, root() / "lib" / absent.file);
    // The first answer stands for the life of the loader: a module installed later is taken at
    // the next start.
    EXPECT_EQ(modules.table(absent).error().message, table.error().message);
}

TEST_F(BackendModulesTest, AFileThatIsNoModuleOfOursGivesAnErrorNotACrash) {
    fs::create_directories(root() / "broken");
    std::ofstream(root() / "broken" / kTestModule.file) << "not a shared library";
    fs::create_directories(root() / "foreign");
    const BackendModuleName otherEntry{kTestModule.file, "kestrelcapture_other_backend", "Test support"};
    fs::copy_file(fs::path(KC_TEST_MODULE_DIR) / kTestModule.file, root() / "foreign" / kTestModule.file);

    BackendModules broken({root() / "broken"});
    const auto unloadable = broken.table(kTestModule);
    ASSERT_FALSE(unloadable);
    EXPECT_TRUE(unloadable.error().message.starts_with("Test support couldn't be loaded from " +
                                                       (root() / "broken" / kTestModule.file).string()))
        << unloadable.error().message;

    BackendModules foreign({root() / "foreign"});
    const auto noEntry = foreign.table(otherEntry);
    ASSERT_FALSE(noEntry);
    EXPECT_NE(noEntry.error().message.find("is not a module of this version"), std::string::npos)
        << noEntry.error().message;
}

TEST_F(BackendModulesTest, TheFirstFolderHoldingTheModuleIsUsed) {
    BackendModules modules({root() / "empty", KC_TEST_MODULE_DIR});
    const auto table = modules.table(kTestModule);
    ASSERT_TRUE(table) << table.error().message;
    EXPECT_NE(*table, nullptr);
    EXPECT_EQ(modules.table(kTestModule).value(), *table);
}

TEST_F(BackendModulesTest, ConcurrentFirstUsesOpenTheModuleOnce) {
    BackendModules modules({KC_TEST_MODULE_DIR});
    // Another loader of this process may have called the entry already: count from here.
    BackendModules counter({KC_TEST_MODULE_DIR});
    auto* probe = static_cast<TestBackendTable*>(counter.table(kTestModule).value());
    const int before = probe->entries.load();

    constexpr int kThreads = 16;
    std::latch start(kThreads);
    std::vector<void*> tables(kThreads, nullptr);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                tables[i] = modules.table(kTestModule).value_or(nullptr);
            });
        }
    }
    EXPECT_EQ(std::set<void*>(tables.begin(), tables.end()), std::set<void*>{static_cast<void*>(probe)});
    EXPECT_EQ(probe->entries.load(), before + 1);
}

}  // namespace
