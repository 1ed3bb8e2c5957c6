#include "core/commands/update_commands.hpp"
#include "core/commands/diagnostic_commands.hpp"
#include "support/command_harness.hpp"

#include <gtest/gtest.h>

namespace velkorin::commands {
namespace {

using nlohmann::json;
using update::Release;
using update::UpdaterError;

// An updater whose answers the test sets; download "receives" the given pieces.
struct ScriptedUpdater final : update::UpdaterPort {
  std::expected<std::optional<Release>, UpdaterError> check_answer = std::optional<Release>{};
  std::vector<std::uint64_t> pieces;
  std::optional<std::uint64_t> total;
  std::optional<UpdaterError> fail_after_pieces;

  std::expected<std::optional<Release>, UpdaterError> check() override { return check_answer; }
  std::expected<void, UpdaterError> download_and_install(const Release&, const update::PieceReceived& piece,
                                                         const update::DownloadFinished& finished) override {
    for (auto p : pieces) piece(p, total);
    if (fail_after_pieces) return std::unexpected(*fail_after_pieces);
    finished();
    return {};
  }
};

struct UpdateCommands : ::testing::Test {
  testing::CommandHarness h;
  ScriptedUpdater scripted;
  std::optional<UpdaterError> setup_error;

  void SetUp() override {
    attach_update_commands(h.registry, [this]() -> std::expected<std::unique_ptr<update::UpdaterPort>, UpdaterError> {
      if (setup_error) return std::unexpected(*setup_error);
      return std::make_unique<ScriptedUpdater>(scripted);
    });
  }
  std::vector<std::string> event_lines() const {
    std::vector<std::string> out;
    for (const auto& e : h.app.events()) out.push_back(e.name + " " + e.payload_json);
    return out;
  }
};

const std::string kVersion(kAppVersion);
const Release kRelease{"9.0.0", "Faster start", "https://x/p", "sig"};

TEST_F(UpdateCommands, CheckFailuresAreSortedByTheirDescription) {
  const std::string releases =
      "No releases found. This might be because no releases have been published yet, or the repository is private.";
  const std::string denied = "Access denied to check for updates. The repository may be private.";
  const std::string network = "Network error. Please check your internet connection.";
  const json unavailable = {{"available", false},
                            {"current_version", kVersion},
                            {"latest_version", nullptr},
                            {"release_notes", "Unable to check for updates at this time."}};
  const struct {
    std::string description;
    json answer;
  } cases[] = {
      {"the update server answered 404 Not Found", {{"failed", releases}}},
      {"release not found", {{"failed", releases}}},
      {"404 after timeout", {{"failed", releases}}},  // the first test wins
      {"the update server answered 403 Forbidden", {{"failed", denied}}},
      {"forbidden by policy", {{"failed", denied}}},
      {"network error (connection) while fetching", {{"failed", network}}},
      {"operation timeout", {{"failed", network}}},
      {"Network unreachable", unavailable},  // case matters
      {"invalid update manifest: missing field `version`", unavailable},
  };
  for (const auto& c : cases) {
    scripted.check_answer = std::unexpected(UpdaterError{c.description, "message"});
    EXPECT_EQ(h.value("check_for_updates"), c.answer) << c.description;
  }

  setup_error = UpdaterError{"invalid pubkey: the key line does not decode", "m"};
  EXPECT_EQ(h.value("check_for_updates"), (json{{"failed", "Update configuration error: Invalid signing key."}}));
  setup_error = UpdaterError{"no update endpoint is configured", "m"};
  EXPECT_EQ(h.value("check_for_updates"), (json{{"available", false},
                                                {"current_version", kVersion},
                                                {"latest_version", nullptr},
                                                {"release_notes", "Update checking is currently unavailable."}}));
  EXPECT_TRUE(h.app.events().empty());
}

TEST_F(UpdateCommands, CheckReportsANewerReleaseOrNone) {
  EXPECT_EQ(h.call("check_for_updates").json, R"({"available":false,"current_version":")" + kVersion +
                                                  R"(","latest_version":null,"release_notes":null})");
  scripted.check_answer = std::optional(kRelease);
  EXPECT_EQ(h.call("check_for_updates").json, R"({"available":true,"current_version":")" + kVersion +
                                                  R"(","latest_version":"9.0.0","release_notes":"Faster start"})");
}

TEST_F(UpdateCommands, DownloadEmitsProgressInOrderThenInstalled) {
  scripted.check_answer = std::optional(kRelease);
  scripted.pieces = {100, 100, 100};
  scripted.total = 300;
  EXPECT_EQ(h.value("download_and_install_update"), "Update installed successfully. Please restart the application.");
  EXPECT_EQ(event_lines(),
            (std::vector<std::string>{
                "update-download-started null",
                R"(update-download-progress {"downloaded":100,"total":300,"percentage":33.33333333333333})",
                R"(update-download-progress {"downloaded":200,"total":300,"percentage":66.66666666666666})",
                R"(update-download-progress {"downloaded":300,"total":300,"percentage":100.0})",
                "update-download-complete null",
                "update-installed null",
            }));
}

TEST_F(UpdateCommands, ProgressWithoutOrWithAZeroTotal) {
  EXPECT_EQ(serialize_download_progress(download_progress(50, std::nullopt)),
            R"({"downloaded":50,"total":null,"percentage":0.0})");
  EXPECT_EQ(serialize_download_progress(download_progress(0, 0)), R"({"downloaded":0,"total":0,"percentage":null})");
}

TEST_F(UpdateCommands, DownloadFailuresAreErrorsAndEmitNoCompletion) {
  EXPECT_EQ(h.value("download_and_install_update"), (json{{"failed", "No update available"}}));
  EXPECT_TRUE(h.app.events().empty());

  scripted.check_answer = std::optional(kRelease);
  scripted.pieces = {100};
  scripted.fail_after_pieces = UpdaterError{"network error (transfer)", "Could not fetch the update package."};
  EXPECT_EQ(h.value("download_and_install_update"),
            (json{{"failed", "Download/Install failed: Could not fetch the update package."}}));
  EXPECT_EQ(event_lines(), (std::vector<std::string>{
                               "update-download-started null",
                               R"(update-download-progress {"downloaded":100,"total":null,"percentage":0.0})",
                           }));

  scripted.check_answer = std::unexpected(UpdaterError{"d", "The update server refused it."});
  EXPECT_EQ(h.value("download_and_install_update"),
            (json{{"failed", "Failed to check for updates during download: The update server refused it."}}));
  setup_error = UpdaterError{"invalid pubkey", "The update signing key is not valid."};
  EXPECT_EQ(h.value("download_and_install_update"),
            (json{{"failed", "Failed to create updater for download: The update signing key is not valid."}}));
}

}  // namespace
}  // namespace velkorin::commands
