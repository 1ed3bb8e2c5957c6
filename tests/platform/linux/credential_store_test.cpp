// The same contract checked on the fake and on the Secret Service backend (the
// latter inside the desktop test session, where an unlocked keyring runs).
#include "core/platform/credential_store.hpp"
#include "core/platform/env.hpp"
#include "core/platform/fake/fake_credential_store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

using namespace velkorin;

namespace {

// Each test gets a service name of its own: the tests run in parallel processes
// against one keyring.
std::string test_service() {
  return std::string("Velkorin-Test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

struct Backend {
  std::string name;
  std::function<std::unique_ptr<CredentialStore>()> make;
  // Test output names the backend rather than dumping the function's bytes.
  friend void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }
};

class CredentialStoreContract : public ::testing::TestWithParam<Backend> {
protected:
  void SetUp() override {
    if (GetParam().name == "secret_service" && !process_env().get("DBUS_SESSION_BUS_ADDRESS"))
      GTEST_SKIP() << "needs the desktop test session (tools/desktop-session)";
    store = GetParam().make();
    service = test_service();
    for (const auto* account : {"a", "b", "long"}) (void)store->remove(service, account);
  }
  void TearDown() override {
    if (store)
      for (const auto* account : {"a", "b", "long"}) (void)store->remove(service, account);
  }
  std::unique_ptr<CredentialStore> store;
  std::string service;
};

TEST_P(CredentialStoreContract, StoresReplacesAndRemovesOneValuePerAccount) {
  auto missing = store->get(service, "a");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().description, "No matching entry found in secure storage");

  ASSERT_TRUE(store->set(service, "a", "first"));
  ASSERT_TRUE(store->set(service, "a", "second ✓"));
  ASSERT_TRUE(store->set(service, "b", "other"));
  EXPECT_EQ(store->get(service, "a").value_or(""), "second ✓");
  EXPECT_EQ(store->get(service, "b").value_or(""), "other");
  EXPECT_FALSE(store->get("Velkorin-Other", "a")) << "the service is part of the key";

  ASSERT_TRUE(store->remove(service, "a"));
  EXPECT_FALSE(store->get(service, "a"));
  auto again = store->remove(service, "a");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, CredentialErrorKind::NoEntry);
  EXPECT_EQ(store->get(service, "b").value_or(""), "other");
}

TEST_P(CredentialStoreContract, RefusesValuesOverTheLimitAndKeepsTheOldOne) {
  ASSERT_TRUE(store->set(service, "long", "kept"));
  ASSERT_TRUE(store->set(service, "long", std::string(1280, 'x')));
  auto refused = store->set(service, "long", std::string(1281, 'x'));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().description, "Attribute 'password' is longer than platform limit of 2560 chars");
  EXPECT_EQ(store->get(service, "long").value_or("").size(), 1280u);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, CredentialStoreContract,
    ::testing::Values(Backend{"fake", [] { return std::unique_ptr<CredentialStore>(new FakeCredentialStore); }},
                      Backend{"secret_service", [] { return make_secret_service_store(); }}),
    [](const auto& p) { return p.param.name; });

TEST(CredentialValue, LimitCountsUtf16Units) {
  // 640 characters outside the BMP are 1280 UTF-16 units; one more is too many.
  std::string astral;
  for (int i = 0; i < 640; ++i) astral += "😀";
  EXPECT_TRUE(check_credential_value(astral));
  EXPECT_FALSE(check_credential_value(astral + "a"));
  EXPECT_TRUE(check_credential_value(std::string(1280, 'e')));
  auto bad = check_credential_value("\xff\xfe");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().description, "Password cannot be UTF-8 encoded");
}

TEST(SecretServiceStore, WithoutASessionBusFailsWithTheStorageAccessText) {
  const auto saved = process_env().get("DBUS_SESSION_BUS_ADDRESS");
  const auto saved_runtime = process_env().get("XDG_RUNTIME_DIR");
  process_env().unset("DBUS_SESSION_BUS_ADDRESS");
  process_env().set("XDG_RUNTIME_DIR", "/nonexistent-velkorin-test");
  auto store = make_secret_service_store();
  auto result = store->set(test_service(), "a", "value");
  if (saved) process_env().set("DBUS_SESSION_BUS_ADDRESS", *saved);
  if (saved_runtime) process_env().set("XDG_RUNTIME_DIR", *saved_runtime);
  else process_env().unset("XDG_RUNTIME_DIR");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, CredentialErrorKind::NoStorageAccess);
  EXPECT_TRUE(result.error().description.starts_with("Couldn't access platform secure storage: "));
}

}  // namespace
