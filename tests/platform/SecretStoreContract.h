// What the credential store relies on of every SecretStore: items found by service and account,
// a store that replaces, a delete of nothing that succeeds, and bytes kept as they are (a
// token that is not UTF-8 must come back as it went, for the caller to judge).
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/SecretStore.h"

namespace testing_support {

inline void expectSecretStoreContract(platform::SecretStore& store) {
    const std::string service = "com.quorvian.kestrelcapture.contract";

    auto missing = store.read(service, "nobody");
    ASSERT_TRUE(missing.has_value()) << missing.error().message;
    EXPECT_FALSE(missing->has_value());
    EXPECT_TRUE(store.remove(service, "nobody").has_value());

    ASSERT_TRUE(store.store(service, "first", "one").has_value());
    ASSERT_TRUE(store.store(service, "second", "two").has_value());
    ASSERT_TRUE(store.store(service, "first", "one again").has_value());
    EXPECT_EQ(store.read(service, "first").value(), std::optional<std::string>("one again"));
    EXPECT_EQ(store.read(service, "second").value(), std::optional<std::string>("two"));
    // Another service with the same account is another item.
    EXPECT_FALSE(store.read(service + ".other", "first").value().has_value());

    const std::string bytes("\xff\xfe tok\0en", 9);
    ASSERT_TRUE(store.store(service, "bytes", bytes).has_value());
    EXPECT_EQ(store.read(service, "bytes").value(), std::optional<std::string>(bytes));

    ASSERT_TRUE(store.remove(service, "first").has_value());
    EXPECT_FALSE(store.read(service, "first").value().has_value());
    EXPECT_EQ(store.read(service, "second").value(), std::optional<std::string>("two"));
    EXPECT_TRUE(store.remove(service, "second").has_value());
    EXPECT_TRUE(store.remove(service, "bytes").has_value());
}

}  // namespace testing_support
