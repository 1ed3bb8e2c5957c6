// The store reads interval rows two ways: the sync's unsynced read turns each
// row straight into its record (read_interval_records), a session's read goes
// through ActivityIntervalRow (read_rows, then intervals_from_rows). Both must
// give the same records, or fail with the same error, for any row.
#include "core/store/row_decoders.hpp"
#include "support/row_fixture.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velkorin::db {
namespace {

using velkorin::testing::row_with;
using velkorin::testing::RowLiterals;

// A stored minute with every column set, as the store writes it.
RowLiterals typical_row() {
  return {{"id", "'0b7c6f4e'"},
          {"session_id", "'20260301_080000_0001_abcdef12'"},
          {"user_id", "'42'"},
          {"org_id", "'7'"},
          {"device_id", "'dev'"},
          {"timestamp", "1772352000"},
          {"local_timestamp", "'2026-03-01T09:00:00+01:00'"},
          {"utc_timestamp", "'2026-03-01T08:00:00+00:00'"},
          {"timezone", "'+01:00'"},
          {"application_name", "'firefox'"},
          {"window_title", "'Docs — Mozilla'"},
          {"page_title", "'Docs'"},
          {"url", "'https://example.com/a'"},
          {"domain", "'example.com'"},
          {"url_path", "'/a'"},
          {"activity_type", "'productive'"},
          {"category", "'development'"},
          {"interval_duration", "60"},
          {"active_duration", "50"},
          {"idle_duration", "10"},
          {"keystrokes", "120"},
          {"mouse_clicks", "4"},
          {"mouse_moves", "300"},
          {"window_switches", "1"},
          {"focus_score", "1.0"},
          {"productivity_score", "0.75"},
          {"distraction_level", "0.00001"},
          {"project_id", "9"},
          {"project_name", "'P'"},
          {"task_id", "345"},
          {"task_name", "'Review'"},
          {"screenshot_path", "'/shots/a.webp'"},
          {"unusual_patterns", R"('["unusually_high_clicks","intensive_typing"]')"},
          {"tags", "'[]'"},
          {"notes", "'partial_interval_on_stop'"},
          {"synced_to_server", "0"},
          {"sync_attempts", "2"},
          {"last_sync_attempt", "1772352100"},
          {"created_at", "1772352001"},
          {"updated_at", "1772352002"}};
}

// The typical row with every text column empty.
RowLiterals empty_text_row() {
  RowLiterals row = typical_row();
  for (auto& [column, literal] : row)
    if (literal.starts_with('\'')) literal = "''";
  return row;
}

// Integers at the ends of their range and past the record's width, whole
// numbers stored as REAL, and scores that are not finite or not normal.
RowLiterals extreme_row() {
  return row_with(typical_row(), {{"timestamp", "9223372036854775807"},
                                  {"interval_duration", "-9223372036854775808"},
                                  {"active_duration", "-1"},
                                  {"keystrokes", "4294967297"},
                                  {"mouse_clicks", "-1"},
                                  {"mouse_moves", "4294967296"},
                                  {"window_switches", "-9223372036854775808"},
                                  {"focus_score", "'NaN'"},
                                  {"productivity_score", "9e999"},
                                  {"distraction_level", "-0.0"},
                                  {"project_id", "-1"},
                                  {"task_id", "-9223372036854775808"},
                                  {"synced_to_server", "-7"},
                                  {"sync_attempts", "4294967295"},
                                  {"last_sync_attempt", "0"},
                                  {"created_at", "1772352001.0"},
                                  {"updated_at", "-1"}});
}

struct DecoderCase {
  const char* name;
  std::vector<RowLiterals> rows;
  bool reads;
};

std::vector<DecoderCase> decoder_cases() {
  const std::string long_text = "replace(hex(zeroblob(40000)), '00', 'x')";
  return {
      {"typical",
       {typical_row(), row_with(typical_row(), {{"id", "'b'"}, {"user_id", "''"}, {"synced_to_server", "1"}})},
       true},
      {"all NULL", {{}}, true},
      {"empty texts", {empty_text_row()}, true},
      {"extremes",
       {extreme_row(),
        row_with(typical_row(),
                 {{"focus_score", "4.9e-324"}, {"productivity_score", "-9e999"}, {"distraction_level", "1"}})},
       true},
      {"awkward texts",
       {row_with(typical_row(), {{"window_title", "CAST(X'610062' AS TEXT)"},
                                 {"application_name", "'Заголовок \"x\" \\ y'"},
                                 {"page_title", "''"},
                                 {"notes", long_text},
                                 {"user_id", "' 42'"}})},
       true},
      {"list texts of every shape",
       {row_with(typical_row(), {{"unusual_patterns", R"('["a\"b"]')"}, {"tags", "'[1,2]'"}}),
        row_with(typical_row(), {{"unusual_patterns", R"('[ "a" , "b" ]')"}, {"tags", "'not json'"}}),
        row_with(typical_row(), {{"unusual_patterns", "'[\"caf\u00e9\"]'"}, {"tags", R"('["a",]')"}}),
        row_with(typical_row(), {{"unusual_patterns", "'null'"}, {"tags", R"('["a"] x')"}})},
       true},
      {"text in an integer column", {row_with(typical_row(), {{"timestamp", "'soon'"}})}, false},
      {"fraction in a count", {row_with(typical_row(), {{"keystrokes", "1.5"}})}, false},
      {"number in a text column", {row_with(typical_row(), {{"window_title", "7"}})}, false},
      {"blob in an optional text column", {row_with(typical_row(), {{"url", "X'00'"}})}, false},
      {"text in a score", {row_with(typical_row(), {{"focus_score", "'high'"}})}, false},
      {"number in the user's id", {row_with(typical_row(), {{"user_id", "42"}})}, false},
      {"number in the organisation", {row_with(typical_row(), {{"org_id", "7"}})}, false},
      {"number in a list column", {row_with(typical_row(), {{"tags", "0"}})}, false},
      {"text in the sync flag", {row_with(typical_row(), {{"synced_to_server", "'yes'"}})}, false},
      {"a bad row after a good one",
       {typical_row(), row_with(typical_row(), {{"id", "'b'"}, {"sync_attempts", "'x'"}})},
       false},
  };
}

void fill_fixture(sqlite::Connection& connection, const std::vector<RowLiterals>& rows) {
  velkorin::testing::fill_fixture(connection, kIntervalColumns, rows);
}

// Equal records, scores compared bit for bit (a NaN equals a NaN, -0.0 is not 0.0).
::testing::AssertionResult same_interval_records(ActivityInterval a, ActivityInterval b) {
  for (auto score :
       {&ActivityInterval::focus_score, &ActivityInterval::productivity_score, &ActivityInterval::distraction_level}) {
    if (std::bit_cast<std::uint64_t>(a.*score) != std::bit_cast<std::uint64_t>(b.*score))
      return ::testing::AssertionFailure() << "scores differ: " << a.*score << " and " << b.*score;
    a.*score = b.*score = 0;
  }
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << serialize_activity_interval(a) << "\nand\n" << serialize_activity_interval(b);
}

TEST(IntervalRowDecoders, TheDirectReadAndTheReadThroughRowsGiveTheSameRecordsOrTheSameError) {
  auto connection = sqlite::Connection::open(":memory:");
  ASSERT_TRUE(connection);
  for (const auto& c : decoder_cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(fill_fixture(*connection, c.rows));
    auto statement = connection->prepare("SELECT * FROM fixture ORDER BY position");
    ASSERT_TRUE(statement);
    auto rows = read_rows<ActivityIntervalRow>(*statement);
    statement->reset();
    auto direct = read_interval_records(*statement, c.rows.size());
    ASSERT_EQ(rows.has_value(), c.reads) << (rows ? "" : rows.error().display());
    ASSERT_EQ(direct.has_value(), c.reads) << (direct ? "" : direct.error().display());
    if (!c.reads) {
      EXPECT_EQ(direct.error().display(), rows.error().display());
      EXPECT_EQ(direct.error().sqlite_code, SQLITE_MISMATCH);
      EXPECT_EQ(rows.error().sqlite_code, SQLITE_MISMATCH);
      continue;
    }
    const auto through_rows = intervals_from_rows(std::move(*rows));
    ASSERT_EQ(direct->size(), c.rows.size());
    ASSERT_EQ(through_rows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_TRUE(same_interval_records((*direct)[i], through_rows[i])) << i;
  }
}

TEST(IntervalRowDecoders, NullsReadAsEmptyValuesAndIntegersKeepTheirBits) {
  auto connection = sqlite::Connection::open(":memory:");
  ASSERT_TRUE(connection);
  ASSERT_NO_FATAL_FAILURE(fill_fixture(*connection, {{}, extreme_row()}));
  auto statement = connection->prepare("SELECT * FROM fixture ORDER BY position");
  ASSERT_TRUE(statement);
  auto read = read_interval_records(*statement, 2);
  ASSERT_TRUE(read) << read.error().display();
  ASSERT_EQ(read->size(), 2u);
  EXPECT_TRUE(same_interval_records((*read)[0], ActivityInterval{}));
  const auto& extremes = (*read)[1];
  EXPECT_EQ(extremes.timestamp, 9223372036854775807u);
  EXPECT_EQ(extremes.interval_duration, 9223372036854775808u);
  EXPECT_EQ(extremes.keystrokes, 1u);
  EXPECT_EQ(extremes.mouse_clicks, UINT32_MAX);
  EXPECT_EQ(extremes.mouse_moves, 0u);
  EXPECT_EQ(extremes.project_id, UINT64_MAX);
  EXPECT_TRUE(extremes.synced_to_server);
  EXPECT_EQ(extremes.last_sync_attempt, 0u);
  EXPECT_EQ(extremes.created_at, 1772352001u);
  EXPECT_TRUE(std::isnan(extremes.focus_score));
  EXPECT_TRUE(std::signbit(extremes.distraction_level));
}

}  // namespace
}  // namespace velkorin::db
