#include "core/logger/session_archive.hpp"
#include "core/logger/session_file_names.hpp"
#include "core/logger/sync_status_file.hpp"
#include "core/platform/files.hpp"
#include "core/store/device.hpp"
#include "support/logger_fixture.hpp"
#include "support/temp_dir.hpp"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace velkorin::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

constexpr const char* kSession = "20260301_080000_0001_abcdef12";
constexpr const char* kOther = "20260301_090000_0002_12345678";

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "{}\n";
}

// Every file and folder under `root`, as paths relative to it, sorted.
Names tree(const fs::path& root) {
  Names names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
    names.push_back(fs::relative(it->path(), root).string());
  std::sort(names.begin(), names.end());
  return names;
}

Names sorted_lines(const std::string& text) {
  Names lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

class SessionArchiveTest : public LoggerTest {
protected:
  void SetUp() override {
    LoggerTest::SetUp();
    data = get_data_dir(parts.folders).value();
  }
  void mark_synced(const std::string& session) {
    SessionSummary s;
    s.session_id = session;
    ASSERT_TRUE(db::upsert_session_summary(parts.slot, state.user_state, s));
    ASSERT_TRUE(
        db::connect(parts.slot)
            .value()
            ->execute(
                ("UPDATE session_summaries SET synced_to_server = 1 WHERE session_id = '" + session + "'").c_str()));
  }
  void write_status(const SyncStatus& status) { ASSERT_TRUE(save_sync_status(parts.folders, status)); }
  std::string status_text() { return read_file(data / "sync_status.json").value_or("<none>"); }
  std::string archive(const std::string& session) {
    auto report = archive_synced_sessions(logger, session);
    EXPECT_TRUE(report) << report.error();
    return report.value_or("");
  }

  fs::path data;
};

TEST_F(SessionArchiveTest, AnUnsyncedSessionIsOnlyReported) {
  touch(data / "logs" / "2026-03-01" / (std::string("intervals_") + kSession + ".ndjson"));
  EXPECT_EQ(archive(kSession), "⏭️ Session not synced, skipping\n");
  EXPECT_FALSE(fs::exists(data / "archives"));
}

TEST_F(SessionArchiveTest, MovesOnlyTheSessionsFilesAndMarksItsEntryOnce) {
  mark_synced(kSession);
  const std::string id = kSession;
  for (const auto* name : {"2026-03-01/intervals_", "2026-03-01/browser_events_", "2026-03-01/notes_", "intervals_"})
    touch(data / "logs" / (name + id + ".ndjson"));
  touch(data / "logs" / "2026-03-01" / (std::string("intervals_") + kOther + ".ndjson"));
  fs::create_directories(data / "logs" / "2026-03-02");
  touch(data / "sessions" / ("session_summary_" + id + ".json"));
  touch(data / "sessions" / ("copy_session_summary_" + id + ".json"));
  write_status({{{id, {1700, false, 3, 1}}, {kOther, {1800, false, 1, 0}}}});

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(archive(id), "✅ Archived session 20260301\n");
  // Files are moved in the order the file system lists them.
  EXPECT_EQ(sorted_lines(::testing::internal::GetCapturedStdout()),
            (Names{"  📁 Moved logs/2026-03-01/browser_events_" + id + ".ndjson",
                   "  📁 Moved logs/2026-03-01/intervals_" + id + ".ndjson",
                   "  📁 Moved sessions/session_summary_" + id + ".json", "✅ Archived 3 files for session 20260301",
                   "📦 Archiving session 20260301..."}));
  EXPECT_EQ(tree(data / "archives"),
            (Names{"logs", "logs/2026-03-01", "logs/2026-03-01/browser_events_" + id + ".ndjson",
                   "logs/2026-03-01/intervals_" + id + ".ndjson", "logs/2026-03-02", "sessions",
                   "sessions/session_summary_" + id + ".json"}));
  EXPECT_EQ(tree(data / "logs"),
            (Names{"2026-03-01", "2026-03-01/intervals_" + std::string(kOther) + ".ndjson",
                   "2026-03-01/notes_" + id + ".ndjson", "2026-03-02", "intervals_" + id + ".ndjson"}));
  EXPECT_EQ(load_sync_status(parts.folders).value(),
            (SyncStatus{{{id, {1700, true, 3, 1}}, {kOther, {1800, false, 1, 0}}}}));

  // Archived already: nothing moves, nothing is printed, the report is the same.
  touch(data / "logs" / "2026-03-01" / ("intervals_" + id + ".ndjson"));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(archive(id), "✅ Archived session 20260301\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(fs::exists(data / "logs" / "2026-03-01" / ("intervals_" + id + ".ndjson")));
}

// The archive's folders are the user's alone and never a link: with a link in
// place of the archive or of its logs, the run and the clean-up fail saying so,
// nothing moves through the link, and nothing it leads to is removed.
TEST_F(SessionArchiveTest, ArchiveFoldersAreTheUsersAloneAndNeverFollowed) {
  mark_synced(kSession);
  const std::string summary = std::string("session_summary_") + kSession + ".json";
  const struct {
    const char* linked;
    const char* old_folder_behind_it;  // as the clean-up would see it
    const char* archive_error;         // empty: archiving itself goes on
  } cases[] = {
      {"archives", "logs/2026-01-10", "archives is a symbolic link, not a folder"},
      {"archives/logs", "2026-01-10", ""},
  };
  for (const auto& c : cases) {
    TempDir elsewhere;
    touch(elsewhere / (std::string(c.old_folder_behind_it) + "/intervals_A.ndjson"));
    fs::remove_all(data / "archives");
    fs::create_directories((data / c.linked).parent_path());
    fs::create_directory_symlink(elsewhere.path(), data / c.linked);
    touch(data / "sessions" / summary);

    ::testing::internal::CaptureStdout();
    const auto report = archive(kSession);
    ::testing::internal::GetCapturedStdout();
    if (*c.archive_error) {
      EXPECT_NE(report.find(std::string("⚠️ Failed to archive: ") + (data / c.archive_error).string()),
                std::string::npos)
          << report;
    }
    EXPECT_NE(report.find("⚠️ Cleanup failed: "), std::string::npos) << report;
    EXPECT_NE(report.find("is a symbolic link, not a folder"), std::string::npos) << report;
    EXPECT_TRUE(fs::exists(elsewhere / (std::string(c.old_folder_behind_it) + "/intervals_A.ndjson"))) << c.linked;
    EXPECT_FALSE(fs::exists(elsewhere / "sessions")) << c.linked;
  }

  fs::remove_all(data / "archives");
  touch(data / "sessions" / summary);
  write_status({{{kSession, {1700, false, 0, 0}}}});
  const mode_t old_umask = ::umask(0);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(archive(kSession), "✅ Archived session 20260301\n");
  ::testing::internal::GetCapturedStdout();
  ::umask(old_umask);
  for (const auto& folder : {data / "archives", data / "archives/sessions"})
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  EXPECT_EQ(fs::status(data / "sync_status.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SessionArchiveTest, TheStatusFileIsWrittenOnlyWhenFilesMoved) {
  mark_synced(kSession);
  fs::create_directories(data / "logs" / "2026-03-01");
  EXPECT_EQ(archive(kSession), "✅ Archived session 20260301\n");
  EXPECT_EQ(tree(data / "archives"), (Names{"logs", "logs/2026-03-01"}));
  EXPECT_FALSE(fs::exists(data / "sync_status.json"));

  touch(data / "sessions" / (std::string("session_summary_") + kSession + ".json"));
  EXPECT_EQ(archive(kSession), "✅ Archived session 20260301\n");
  EXPECT_EQ(status_text(), "{\n  \"synced_sessions\": {}\n}") << "created without an entry for the session";
}

TEST_F(SessionArchiveTest, FailuresOfTheSyncedTestEndTheRunAndOthersAreReported) {
  mark_synced(kSession);
  touch(data / "logs" / "2026-03-01" / (std::string("intervals_") + kSession + ".ndjson"));
  std::ofstream(data / "sync_status.json") << "{\"synced_sessions\": [";
  auto report = archive_synced_sessions(logger, kSession);
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->starts_with("⚠️ Failed to archive: ")) << *report;
  EXPECT_TRUE(fs::exists(data / "logs" / "2026-03-01" / (std::string("intervals_") + kSession + ".ndjson")));

  db::PoolSlot closed;
  AppState no_store(parts.clock, date::locate_zone("UTC"), closed);
  ActivityLogger without_store{no_store, {input, windows, idle}, parts.device, parts.env, parts.folders};
  EXPECT_EQ(archive_synced_sessions(without_store, kSession),
            std::unexpected(std::string("Config error: ") + db::kPoolNotInitialised));
}

TEST_F(SessionArchiveTest, CleanUpRemovesWhatIsOlderThanFortyFiveDaysWithItsStatusEntries) {
  // Now is 2026-03-02 09:00 UTC; the cut-off lies at 2026-01-16 09:00.
  const auto logs = data / "archives" / "logs";
  touch(logs / "2026-01-10" / "intervals_A.ndjson");
  touch(logs / "2026-01-10" / "browser_events_A.ndjson");
  fs::create_directories(logs / "2026-01-15");
  touch(logs / "2026-01-31" / "intervals_C.ndjson");
  touch(logs / "notes" / "intervals_D.ndjson");
  const auto sessions = data / "archives" / "sessions";
  const auto aged = [&](const char* name, std::chrono::milliseconds age) {
    touch(sessions / name);
    fs::last_write_time(sessions / name, std::chrono::file_clock::from_sys(parts.clock.now() - age));
  };
  aged("session_summary_B.json", std::chrono::seconds{3'888'001});
  aged("session_summary_C.json", std::chrono::milliseconds{3'888'000'900});
  aged("session_summary_E.json", -std::chrono::milliseconds{1h});  // modified in the future
  write_status({{{"A", {1, true, 1, 1}}, {"B", {2, true, 2, 2}}, {"C", {3, true, 3, 3}}}});

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(archive(kSession), "⏭️ Session not synced, skipping\n🧹 Cleaned 3 files\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "✅ Cleaned up 3 files from 2 sessions\n");
  EXPECT_EQ(tree(data / "archives"), (Names{"logs", "logs/2026-01-31", "logs/2026-01-31/intervals_C.ndjson",
                                            "logs/notes", "logs/notes/intervals_D.ndjson", "sessions",
                                            "sessions/session_summary_C.json", "sessions/session_summary_E.json"}));
  EXPECT_EQ(load_sync_status(parts.folders).value(), (SyncStatus{{{"C", {3, true, 3, 3}}}}));
}

// A folder whose local midnight a clock change skips or doubles cannot be
// placed in time: it is left alone and the rest of the clean-up goes on.
TEST_F(SessionArchiveTest, AFolderDatedOnAClockChangeAtMidnightIsSkipped) {
  const struct {
    const char* zone;
    const char* day;
  } cases[] = {{"America/Sao_Paulo", "2018-11-04"}, {"America/Havana", "2023-11-05"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    LoggerParts local(date::locate_zone(c.zone));
    ASSERT_TRUE(local.open_store());
    ActivityLogger there{local.state, {input, windows, idle}, local.device, local.env, local.folders};
    const auto logs = get_data_dir(local.folders).value() / "archives" / "logs";
    touch(logs / c.day / "intervals_A.ndjson");
    touch(logs / "2018-10-01" / "intervals_B.ndjson");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(cleanup_old_archives(there), 1u);
    const auto out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string("⚠️ Skipping archived log folder ") + c.day), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(logs / c.day));
    EXPECT_FALSE(fs::exists(logs / "2018-10-01"));
  }
}

TEST(SessionFileNames, TheIdentifierLiesBetweenPrefixAndSuffix) {
  const struct {
    const char* name;
    std::optional<std::string> id;
  } cases[] = {
      {"intervals_20260301_080000_0001_abcdef12.ndjson", "20260301_080000_0001_abcdef12"},
      {"browser_events_20260301_080000_0001_abcdef12.ndjson.ndjson", "20260301_080000_0001_abcdef12"},
      {"session_summary_session_summary_s1.json.json", "s1"},
      {"intervals_", ""},
      {"intervals_s1.json", "s1.json"},
      {"summary_s1.json", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(session_id_from_file_name(c.name), c.id) << c.name;
}

}  // namespace
}  // namespace velkorin::testing
