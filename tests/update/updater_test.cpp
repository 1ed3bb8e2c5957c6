// The updater against a real HTTPS release server on loopback: a signed
// release replaces an executable in a temporary folder, and every faulty one
// is refused with that file unchanged.
#include "core/update/updater.hpp"
#include "core/commands/update_commands.hpp"
#include "core/platform/files.hpp"
#include "core/runtime/fake_app_handle.hpp"
#include "core/update/manifest.hpp"
#include "standin/release_server.hpp"
#include "support/command_harness.hpp"
#include "support/release_signing.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <csignal>
#include <functional>
#include <random>

namespace velkorin::update {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string read_bytes(const fs::path& path) { return read_file(path).value_or(std::string()); }

// `size` bytes that start as an ELF program does, the rest of every value.
std::string program_bytes(std::size_t size) {
  std::string bytes =
      "\x7f"
      "ELF\x02\x01\x01";
  std::mt19937 random(7);
  while (bytes.size() < size) bytes += static_cast<char>(random());
  return bytes;
}

std::vector<std::string> folder_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

struct UpdaterOnLoopback : ::testing::Test {
  testing::TempDir tls_dir;
  testing::TempDir install_dir;
  testing::TestCertificate cert = testing::make_test_certificate(tls_dir.path());
  standin::ReleaseServer server{cert.cert.string(), cert.key.string()};
  testing::ReleaseSigningKey signer;
  fs::path executable = install_dir / "velkorin";
  std::string installed_bytes;
  std::string new_build;

  void SetUp() override {
    ASSERT_TRUE(server.start());
    // The installed executable: a megabyte of program-like bytes (a test
    // program itself is a hundred under the sanitizers, and every case would
    // send, hash, write and compare all of it). The new build is that with a
    // different tail, big enough to arrive in many pieces and to pass the
    // size cap and the full disk below.
    installed_bytes = program_bytes(1024 * 1024);
    ASSERT_TRUE(write_file_atomic(executable, installed_bytes, 0755));
    new_build = installed_bytes + "\nbuild 9.0.0\n";
  }

  // A signature whose trusted comment names the release as the signer would.
  static std::string sign(const testing::ReleaseSigningKey& key, std::string_view bytes,
                          std::string_view version = "9.0.0", std::string_view file = "package") {
    return key.sign(bytes, true, fmt::format("timestamp:1767225600\tfile:{}\tversion:{}", file, version));
  }

  std::string manifest(std::string_view signature, std::string_view platform = "", std::string url = "") const {
    return json{{"version", "9.0.0"},
                {"notes", "Faster start"},
                {"platforms",
                 {{platform.empty() ? current_platform() : std::string(platform),
                   {{"url", url.empty() ? server.package_url() : url}, {"signature", signature}}}}}}
        .dump();
  }

  // The same address with a user name and password in front of its host.
  static std::string with_user_info(const std::string& url) {
    const auto host = url.find("://") + 3;
    return url.substr(0, host) + "updater:secret@" + url.substr(host);
  }

  UpdaterSettings settings() const {
    return {.endpoints = {server.manifest_url()},
            .pubkey = signer.public_key(),
            .current_version = "0.4.0",
            .executable = executable,
            .platform = {},
            .ca_file = cert.cert};
  }

  // Runs download_and_install_update through the command, as the page does.
  json download(testing::CommandHarness& h, UpdaterSettings s) {
    commands::attach_update_commands(h.registry, [s]() -> std::expected<std::unique_ptr<UpdaterPort>, UpdaterError> {
      auto updater = Updater::create(s);
      if (!updater) return std::unexpected(updater.error());
      return std::unique_ptr<UpdaterPort>(std::move(*updater));
    });
    return h.value("download_and_install_update");
  }
};

TEST_F(UpdaterOnLoopback, SignedReleaseReplacesTheExecutable) {
  server.publish({.manifest = manifest(sign(signer, new_build)), .package = new_build});
  // Left by an earlier install that a crash cut short.
  ASSERT_TRUE(write_file_atomic(install_dir / "velkorin.tmp-999999999", "half a build", 0700));
  testing::CommandHarness h;
  EXPECT_EQ(download(h, settings()), "Update installed successfully. Please restart the application.");

  EXPECT_EQ(read_bytes(executable), new_build);
  struct stat status {};
  ASSERT_EQ(::stat(executable.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
  EXPECT_EQ(folder_names(install_dir.path()), std::vector<std::string>{"velkorin"});

  // Started, then progress that only grows and ends at the announced size, then complete and installed.
  const auto events = h.app.events();
  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(events.front().name, "update-download-started");
  EXPECT_EQ(events[events.size() - 2].name, "update-download-complete");
  EXPECT_EQ(events.back().name, "update-installed");
  std::uint64_t last = 0;
  for (std::size_t i = 1; i + 2 < events.size(); ++i) {
    ASSERT_EQ(events[i].name, "update-download-progress");
    const auto p = json::parse(events[i].payload_json);
    EXPECT_GT(p["downloaded"].get<std::uint64_t>(), last);
    last = p["downloaded"].get<std::uint64_t>();
    EXPECT_EQ(p["total"], new_build.size());
  }
  EXPECT_EQ(last, new_build.size());
  EXPECT_GT(events.size(), 5u) << "the package should arrive in several pieces";
}

TEST_F(UpdaterOnLoopback, CheckFindsTheNewerRelease) {
  server.publish({.manifest = manifest(sign(signer, new_build)), .package = new_build});
  auto updater = Updater::create(settings());
  ASSERT_TRUE(updater);
  auto release = (*updater)->check();
  ASSERT_TRUE(release && *release);
  EXPECT_EQ((*release)->version, "9.0.0");
  EXPECT_EQ((*release)->notes, "Faster start");

  auto current = settings();
  current.current_version = "9.0.0";
  auto same = (*Updater::create(current))->check();
  ASSERT_TRUE(same);
  EXPECT_FALSE(*same);
}

TEST_F(UpdaterOnLoopback, FaultyReleasesAreRefusedAndNothingIsReplaced) {
  const testing::ReleaseSigningKey stranger;
  std::string tampered = new_build;
  tampered[tampered.size() / 2] ^= 0x01;
  auto untrusted = settings();
  untrusted.ca_file.reset();  // the test's certificate is not one the system trusts
  auto capped = settings();
  capped.max_package_bytes = 64 * 1024;

  struct Case {
    const char* what;
    standin::PublishedRelease release;
    UpdaterSettings settings;
    std::string error_part;
    int package_requests;
  };
  const Case cases[] = {
      {"tampered package",
       {.manifest = manifest(sign(signer, new_build)), .package = tampered},
       settings(),
       "Download/Install failed: The update package's signature is not valid: the signature does not match",
       1},
      {"signed with another key",
       {.manifest = manifest(sign(stranger, new_build)), .package = new_build},
       settings(),
       "Download/Install failed: The update package's signature is not valid: the signature was made with another",
       1},
      {"release for another platform",
       {.manifest = manifest(sign(signer, new_build), "windows-x86_64"), .package = new_build},
       settings(),
       "Failed to check for updates during download: Version 9.0.0 has no package for this platform",
       0},
      {"download cut short",
       {.manifest = manifest(sign(signer, new_build)), .package = new_build, .cut_short = true},
       settings(),
       "Download/Install failed: Could not fetch the update package",
       1},
      {"package over the size cap",
       {.manifest = manifest(sign(signer, new_build)), .package = new_build},
       capped,
       "Download/Install failed: The update package is larger than allowed.",
       1},
      {"package over plain http",
       {.manifest = manifest(sign(signer, new_build), "", "http://127.0.0.1:1/package"), .package = new_build},
       settings(),
       "Failed to check for updates during download: The update package is not offered over HTTPS.",
       0},
      {"package address with a user name and password",
       {.manifest = manifest(sign(signer, new_build), "", with_user_info(server.package_url())), .package = new_build},
       settings(),
       "Failed to check for updates during download: The update package's address carries a user name or password.",
       0},
      {"server not trusted",
       {.manifest = manifest(sign(signer, new_build)), .package = new_build},
       untrusted,
       "Failed to check for updates during download: Could not fetch the update manifest",
       0},
  };
  for (const auto& c : cases) {
    const int before = server.package_requests();
    server.publish(c.release);
    testing::CommandHarness h;
    const auto answer = download(h, c.settings);
    ASSERT_TRUE(answer.contains("failed")) << c.what << ": " << answer;
    EXPECT_TRUE(answer["failed"].get<std::string>().starts_with(c.error_part)) << c.what << ": " << answer;
    EXPECT_EQ(server.package_requests() - before, c.package_requests) << c.what;
    EXPECT_EQ(read_bytes(executable), installed_bytes) << c.what;
    EXPECT_EQ(folder_names(install_dir.path()), std::vector<std::string>{"velkorin"}) << c.what;
    for (const auto& e : h.app.events()) EXPECT_NE(e.name, "update-installed") << c.what;
  }
}

// Whoever controls the download host cannot send the program back in time:
// an older build keeps the signature it was released with, and that names its
// own version and file.
TEST_F(UpdaterOnLoopback, SignedPackagesAreTakenOnlyAsTheReleaseTheirSignatureNames) {
  const std::string old_build = installed_bytes + "\nbuild 0.3.0\n";
  struct Case {
    const char* what;
    std::string package;
    std::string signature;
    std::string error_part;
  };
  const Case cases[] = {
      {"an older signed build under a higher number", old_build, sign(signer, old_build, "0.3.0"),
       "it is signed as version 0.3.0, but the manifest offers version 9.0.0"},
      {"a signature that names no version", new_build,
       signer.sign(new_build, true, "timestamp:1767225600\tfile:package"), "the trusted comment names no version"},
      {"another file of the same release", new_build, sign(signer, new_build, "9.0.0", "package-arm64"),
       "it is signed as file package-arm64, but was offered as package"},
  };
  for (const auto& c : cases) {
    server.publish({.manifest = manifest(c.signature), .package = c.package});
    testing::CommandHarness h;
    const auto answer = download(h, settings());
    ASSERT_TRUE(answer.contains("failed")) << c.what << ": " << answer;
    EXPECT_EQ(answer["failed"], "Download/Install failed: The update package was refused: " + c.error_part + ".")
        << c.what;
    EXPECT_EQ(read_bytes(executable), installed_bytes) << c.what;
    EXPECT_EQ(folder_names(install_dir.path()), std::vector<std::string>{"velkorin"}) << c.what;
  }

  // A release handed to the installer directly is held to the running version too.
  server.publish({.package = old_build});
  auto s = settings();
  s.current_version = "0.3.0";
  auto same = Updater::create(s);
  ASSERT_TRUE(same);
  const Release rolled_back{"0.3.0", std::nullopt, server.package_url(), sign(signer, old_build, "0.3.0")};
  auto refused = (*same)->download_and_install(rolled_back, {}, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().description, "refused: its version 0.3.0 is not newer than the running version 0.3.0");
  EXPECT_EQ(read_bytes(executable), installed_bytes);
}

// Plain HTTP only from this machine itself (the demo's stand-in service): the
// package a manifest names must still be HTTPS and signed.
TEST_F(UpdaterOnLoopback, PlainHttpEndpointIsRefusedAtSetUpUnlessOnThisMachine) {
  for (const std::string endpoint :
       {"http://updates.example/latest.json", "http://127.0.0.1.example/latest.json", "http://localhostile/x.json"}) {
    auto s = settings();
    s.endpoints = {endpoint};
    auto updater = Updater::create(s);
    ASSERT_FALSE(updater) << endpoint;
    EXPECT_EQ(updater.error().message, "The update address must use HTTPS.") << endpoint;
  }
  // A prefix of this machine in front of an '@' is a user name: the host is the other one.
  for (const std::string& endpoint : std::vector<std::string>{
           "http://127.0.0.1:x@updates.other-host.example:8099/latest.json", with_user_info(server.manifest_url())}) {
    auto s = settings();
    s.endpoints = {endpoint};
    auto updater = Updater::create(s);
    ASSERT_FALSE(updater) << endpoint;
    EXPECT_EQ(updater.error().message, "The update address must not carry a user name or password.") << endpoint;
  }
  for (const std::string endpoint :
       {"http://127.0.0.1:5000/releases/latest.json", "http://localhost:5000/latest.json"}) {
    auto s = settings();
    s.endpoints = {endpoint};
    EXPECT_TRUE(Updater::create(s)) << endpoint;
  }
}

// The new file is made under a name nobody could guess, exclusively: what
// sits at the name an older install would have used (a link to a file of
// someone else's, or a file) is neither written through nor taken as the new
// executable, and stays as it was.
TEST_F(UpdaterOnLoopback, TheNewFileIsNeverOneSomebodyPlanted) {
  testing::TempDir elsewhere;
  const fs::path target = elsewhere / "theirs";
  ASSERT_TRUE(write_file_atomic(target, "their file", 0644));
  const fs::path old_name = install_dir / fmt::format("velkorin.tmp-{}", ::getpid());
  const struct {
    const char* name;
    std::function<void()> plant;
  } cases[] = {
      {"a link", [&] { fs::create_symlink(target, old_name); }},
      {"a file", [&] { ASSERT_TRUE(write_file_atomic(old_name, "planted build", 0755)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_file_atomic(executable, installed_bytes, 0755));
    c.plant();
    ASSERT_TRUE(install_executable(executable, new_build));
    EXPECT_EQ(read_bytes(executable), new_build);
    struct stat status {};
    ASSERT_EQ(::lstat(executable.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    EXPECT_EQ(read_bytes(target), "their file");
    EXPECT_EQ(folder_names(install_dir.path()), (std::vector<std::string>{"velkorin", old_name.filename().string()}))
        << "the planted entry stays and no temporary file is left";
    fs::remove(old_name);
  }
}

// A folder other users can write is refused before anything is written there.
TEST_F(UpdaterOnLoopback, AnInstallFolderOthersCanWriteIsRefused) {
  for (const unsigned mode : {0777u, 01777u, 0703u}) {
    SCOPED_TRACE(fmt::format("{:o}", mode));
    ASSERT_EQ(::chmod(install_dir.path().c_str(), mode), 0);
    auto installed = install_executable(executable, new_build);
    ASSERT_EQ(::chmod(install_dir.path().c_str(), 0700), 0);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(),
              fmt::format("the folder {} can be written by other users", install_dir.path().string()));
    EXPECT_EQ(read_bytes(executable), installed_bytes);
    EXPECT_EQ(folder_names(install_dir.path()), std::vector<std::string>{"velkorin"});
  }

  // Through the page's command, in plain words.
  server.publish({.manifest = manifest(sign(signer, new_build)), .package = new_build});
  ASSERT_EQ(::chmod(install_dir.path().c_str(), 0777), 0);
  testing::CommandHarness h;
  const auto reply = download(h, settings());
  ASSERT_EQ(::chmod(install_dir.path().c_str(), 0700), 0);
  const std::string expected = fmt::format(
      "Download/Install failed: The update could not be installed: the folder {} can be written by other users.",
      install_dir.path().string());
  EXPECT_EQ(reply, (json{{"failed", expected}}));
  EXPECT_EQ(read_bytes(executable), installed_bytes);
}

// A disk that fills up while the new file is written: the write fails, the
// half-written file is removed and the executable stays as it was. The file
// size limit stands in for the full disk, in a child so it binds nothing else.
TEST_F(UpdaterOnLoopback, FullDiskLeavesTheExecutableUnchanged) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto installed = install_executable(executable, new_build);
    ::_exit(installed ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the write past the limit should fail";
  EXPECT_EQ(read_bytes(executable), installed_bytes);
  EXPECT_EQ(folder_names(install_dir.path()), std::vector<std::string>{"velkorin"});
}

}  // namespace
}  // namespace velkorin::update
