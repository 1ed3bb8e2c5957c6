#include "core/bridge/extension_registry.hpp"
#include "core/bridge/native_messaging.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/platform/files.hpp"
#include "support/fixtures.hpp"
#include "support/temp_dir.hpp"

#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

namespace velkorin::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 2026-03-02 09:00:00 UTC.
constexpr Clock::SystemTime kNow{std::chrono::seconds{1'772'442'000}};
constexpr std::string_view kA = "abcdefghijklmnopabcdefghijklmnop";
constexpr std::string_view kB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
constexpr std::string_view kC = "cccccccccccccccccccccccccccccccc";

std::string fixture(const std::string& name) { return *read_file(velkorin::testing::fixtures_dir() / "bridge" / name); }

std::string text_of(const fs::path& path) {
  auto text = read_file(path);
  return text ? *text : "<missing>";
}

// A native-messaging host in a temporary home, with a shim beside a fake executable.
struct HostParts {
  explicit HostParts(bool development = false) : folders(Folders::rooted_at(tmp.path(), development)) {
    fs::create_directories(tmp / "install");
    (void)write_file_atomic(tmp / "install" / "velkorin-shim", "#!/bin/sh\n");
  }
  fs::path registry_file(bool development) const {
    return folders.app_data_for(development) / "extension_registry.json";
  }
  fs::path browser_manifest(std::string_view folder, std::string_view host = bridge::kHostName) const {
    return folders.config_home / folder / "NativeMessagingHosts" / (std::string(host) + ".json");
  }

  TempDir tmp;
  Folders folders;
  FakeClock clock{kNow};
  XdgNativeHostRegistry hosts{folders.config_home};
  bridge::NativeMessaging native{folders, clock, hosts, {.executable = tmp / "install" / "velkorin"}};
};

TEST(ManifestText, FixedLayoutWithEscapedValues) {
  EXPECT_EQ(bridge::manifest_text(bridge::kHostName, "/home/ann/Documents/Velkorin/bin/velkorin-shim",
                                  {"chrome-extension://abcdefghijklmnopabcdefghijklmnop/",
                                   "chrome-extension://ahcnpbmkglfejodiaknmbphgcfoelkjd/"}),
            fixture("manifest_two_origins.json"));
  EXPECT_EQ(bridge::manifest_text(bridge::kDevHostName, "/home/a\"n\\n/velkorin-shim",
                                  {"chrome-extension://ahcnpbmkglfejodiaknmbphgcfoelkjd/"}),
            fixture("manifest_escaped.json"));
}

TEST(ManifestText, RegisteredOriginsFirstAndTheBuiltInOnceAtTheEnd) {
  ExtensionRegistry registry;
  registry.extensions["chrome_" + std::string(kA)] = {"Chrome", std::string(kA), 1};
  registry.extensions["edge_ahcnpbmkglfejodiaknmbphgcfoelkjd"] = {"Edge", "ahcnpbmkglfejodiaknmbphgcfoelkjd", 1};
  EXPECT_EQ(bridge::allowed_origins(registry, bridge::kDefaultExtensionId),
            (std::vector<std::string>{"chrome-extension://abcdefghijklmnopabcdefghijklmnop/",
                                      "chrome-extension://ahcnpbmkglfejodiaknmbphgcfoelkjd/"}));
  EXPECT_EQ(bridge::allowed_origins({}, bridge::kDefaultExtensionId).size(), 1u);
}

TEST(ExtensionRegistry, OneEntryPerBrowserWrittenByteForByte) {
  HostParts h;
  auto& registry = h.native.registry();
  ASSERT_TRUE(registry.register_extension_id("Chrome", kA));
  ASSERT_TRUE(registry.register_extension_id("chrome", kB));  // replaces Chrome's entry
  h.clock.advance(60s);
  ASSERT_TRUE(registry.register_extension_id("Edge", kC));
  EXPECT_EQ(text_of(h.registry_file(false)), fixture("registry_two_browsers.json"));
  EXPECT_EQ(text_of(h.registry_file(true)), fixture("registry_two_browsers.json")) << "mirrored for development";
  for (bool development : {false, true}) {
    struct stat file {
    }, folder{};
    ASSERT_EQ(::stat(h.registry_file(development).c_str(), &file), 0);
    ASSERT_EQ(::stat(h.registry_file(development).parent_path().c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 07777, 0600u) << "the user's alone";
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
  }
  // Every registration rewrites the manifest with the registered origins.
  const auto manifest = text_of(h.browser_manifest("google-chrome"));
  EXPECT_NE(manifest.find(kB), std::string::npos);
  EXPECT_NE(manifest.find(kC), std::string::npos);
  EXPECT_EQ(manifest.find(kA), std::string::npos);
}

TEST(ExtensionRegistry, RefusesUnknownBrowsersAndMalformedIds) {
  HostParts h;
  const std::pair<std::string_view, std::string_view> refused[] = {
      {"Netscape", kA},
      {"Chrome", "abcdefghijklmnopabcdefghijklmnoq"},  // q is outside a-p
      {"Chrome", "abcdefghijklmnopabcdefghijklmno"},   // 31 letters
      {"Chrome", "ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP"},
      {"Chrome", "abcdefghijklmnop\"bcdefghijklmnop"},
  };
  for (const auto& [browser, id] : refused) EXPECT_FALSE(h.native.registry().register_extension_id(browser, id)) << id;
  EXPECT_FALSE(fs::exists(h.registry_file(false)));
}

TEST(ExtensionRegistry, UnreadableFilesCountAsEmptyAndAnEmptyRegistryImportsTheOther) {
  HostParts h;
  fs::create_directories(h.folders.app_data_for(false));
  fs::create_directories(h.folders.app_data_for(true));
  // An entry without last_updated makes the whole file unreadable.
  (void)write_file_atomic(h.registry_file(false),
                          R"({"extensions":{"chrome_x":{"browser":"Chrome","extension_id":"x"}}})");
  EXPECT_TRUE(h.native.registry().load_extension_registry().extensions.empty());

  (void)write_file_atomic(h.registry_file(false), R"({"extensions":{}})");
  (void)write_file_atomic(h.registry_file(true), fixture("registry_two_browsers.json"));
  h.clock.advance(100s);
  ASSERT_TRUE(h.native.registry().sync_extension_registry());
  const auto imported = h.native.registry().load_extension_registry();
  ASSERT_EQ(imported.extensions.size(), 2u);
  for (const auto& [key, entry] : imported.extensions) EXPECT_EQ(entry.last_updated, 1'772'442'100u) << key;
  EXPECT_NE(text_of(h.browser_manifest("microsoft-edge")).find(kC), std::string::npos);
}

TEST(NativeMessaging, InstallsTheShimAndRegistersTheManifestWithEachBrowser) {
  HostParts h;
  h.native.setup_native_messaging();
  const auto shim = h.folders.documents / "Velkorin" / "bin" / "velkorin-shim";
  struct stat info {};
  ASSERT_EQ(::stat(shim.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  const auto expected =
      bridge::manifest_text(bridge::kHostName, shim, {"chrome-extension://ahcnpbmkglfejodiaknmbphgcfoelkjd/"});
  EXPECT_EQ(text_of(h.folders.documents / "Velkorin" / "bin" / "com.velkorin.activity_logger.json"), expected);
  for (const auto* folder : {"google-chrome", "chromium", "microsoft-edge"})
    EXPECT_EQ(text_of(h.browser_manifest(folder)), expected) << folder;
}

TEST(NativeMessaging, DevelopmentUsesItsOwnHostAndFolders) {
  HostParts h(/*development=*/true);
  ASSERT_TRUE(h.native.install_native_messaging_manifest());
  EXPECT_TRUE(fs::exists(h.folders.documents / "Velkorin-Dev" / "bin" / "velkorin-shim"));
  EXPECT_TRUE(fs::exists(h.browser_manifest("google-chrome", bridge::kDevHostName)));
  EXPECT_TRUE(h.native.native_messaging_diagnostic());
}

TEST(NativeMessaging, ShimIsCopiedAgainOnlyWhenStaleOrFromTheFuture) {
  struct Case {
    std::chrono::seconds age;
    bool kept;
  };
  const Case cases[] = {{29 * 24h, true}, {2'592'000s - 1s, true}, {2'592'000s, false}, {-60s, false}};
  for (const auto& c : cases) {
    HostParts h;
    const auto shim = h.native.get_native_messaging_dir() / "velkorin-shim";
    fs::create_directories(shim.parent_path());
    (void)write_file_atomic(shim, "installed");
    const auto mtime = std::chrono::duration_cast<std::chrono::seconds>((kNow - c.age).time_since_epoch()).count();
    const utimbuf times{mtime, mtime};
    ASSERT_EQ(::utime(shim.c_str(), &times), 0);
    ASSERT_TRUE(h.native.install_native_messaging_shim());
    EXPECT_EQ(text_of(shim) == "installed", c.kept) << c.age.count();
  }
}

TEST(NativeMessaging, WithoutAShimNothingIsRegistered) {
  HostParts h;
  fs::remove(h.tmp / "install" / "velkorin-shim");
  EXPECT_EQ(h.native.install_native_messaging_manifest().error(),
            "Could not find velkorin-shim in any expected location");
  EXPECT_EQ(h.native.force_reinstall_native_messaging().error(),
            "Could not find velkorin-shim in any expected location");
  h.native.setup_native_messaging();
  EXPECT_FALSE(fs::exists(h.browser_manifest("google-chrome")));
  EXPECT_FALSE(fs::exists(h.folders.documents)) << "no empty folders in the user's documents";
}

}  // namespace
}  // namespace velkorin::testing
