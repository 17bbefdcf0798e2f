#include <gtest/gtest.h>

#include "SecretStoreContract.h"
#include "platform/fake/FakeSecretStore.h"

namespace {

TEST(FakeSecretStore, KeepsTheContract) {
    platform::FakeSecretStore store;
    testing_support::expectSecretStoreContract(store);
    EXPECT_EQ(store.itemCount(), 0u);
}

TEST(FakeSecretStore, KnobsFailTheCallsAsADesktopWould) {
    using Kind = platform::SecretStoreError::Kind;
    platform::FakeSecretStore store;
    store.put("s", "a", "kept");

    store.setAvailable(false);
    EXPECT_EQ(store.read("s", "a").error().kind, Kind::unavailable);
    EXPECT_EQ(store.store("s", "a", "new").error().kind, Kind::unavailable);
    store.setAvailable(true);

    store.setLocked(true);
    EXPECT_EQ(store.remove("s", "a").error().kind, Kind::locked);
    store.setLocked(false);

    store.setFailsReads(true);
    EXPECT_EQ(store.read("s", "a").error().kind, Kind::failed);
    store.setFailsReads(false);

    // A store that fails after its delete leaves no item, as a real delete-then-add can.
    store.setFailsStores(true);
    EXPECT_EQ(store.store("s", "a", "new").error().kind, Kind::failed);
    EXPECT_FALSE(store.item("s", "a").has_value());
}

}  // namespace
