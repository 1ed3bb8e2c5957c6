// Breaks and browser events are read two ways: straight into the upload form
// (read_rows<BreakData>, read_rows<BrowserEventData>), or as rows and then
// converted (read_rows<BreakRecord> with breaks_to_payload, read_rows<BrowserEvent>
// with browser_events_to_payload). Both must give the same records, or fail
// with the same error, for any row.
#include "core/store/row_decoders.hpp"
#include "support/row_fixture.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace velkorin::db::record_decoders {
namespace {

using velkorin::testing::row_with;
using velkorin::testing::RowLiterals;

struct DecoderCase {
  const char* name;
  std::vector<RowLiterals> rows;
  bool reads;
};

// A closed break with every column set, as the store writes it.
RowLiterals stored_break() {
  return {{"id", "'b1'"},
          {"session_id", "'20260301_080000_0001_abcdef12'"},
          {"user_id", "'42'"},
          {"org_id", "'7'"},
          {"break_type", "'Lunch'"},
          {"reason", "'food'"},
          {"project_id", "9"},
          {"project_name", "'P'"},
          {"task_id", "345"},
          {"task_name", "'Review'"},
          {"start_time", "1772352000"},
          {"end_time", "1772355600"},
          {"intended_duration_seconds", "3600"},
          {"duration_seconds", "3600"},
          {"was_auto_ended", "1"}};
}

std::vector<DecoderCase> break_cases() {
  return {
      {"typical", {stored_break(), row_with(stored_break(), {{"id", "'b2'"}, {"was_auto_ended", "0"}})}, true},
      {"all NULL", {{}}, true},
      {"ids that are not decimal numbers",
       {row_with(stored_break(), {{"user_id", "''"}, {"org_id", "' 7'"}}),
        row_with(stored_break(), {{"user_id", "'9223372036854775808'"}, {"org_id", "'-9223372036854775808'"}}),
        row_with(stored_break(), {{"user_id", "'4x'"}, {"org_id", "'007'"}})},
       true},
      {"extremes",
       {row_with(stored_break(), {{"start_time", "-9223372036854775808"},
                                  {"end_time", "9223372036854775807"},
                                  {"project_id", "-1"},
                                  {"task_id", "9223372036854775807"},
                                  {"was_auto_ended", "4294967296"}}),
        row_with(stored_break(), {{"was_auto_ended", "-1"}, {"duration_seconds", "3600.0"}})},
       true},
      {"text in a time", {row_with(stored_break(), {{"end_time", "'later'"}})}, false},
      {"number in the user's id", {row_with(stored_break(), {{"user_id", "42"}})}, false},
      {"blob in an optional text column", {row_with(stored_break(), {{"reason", "X'00'"}})}, false},
      {"fraction in the flag", {row_with(stored_break(), {{"was_auto_ended", "0.5"}})}, false},
      {"a bad row after a good one",
       {stored_break(), row_with(stored_break(), {{"id", "'b2'"}, {"project_id", "'x'"}})},
       false},
  };
}

// A page event with every column set, as the store writes it.
RowLiterals stored_event() {
  return {{"id", "'e1'"},
          {"session_id", "'20260301_080000_0001_abcdef12'"},
          {"user_id", "'42'"},
          {"org_id", "'7'"},
          {"timestamp", "1772352000"},
          {"event_type", "'page_view'"},
          {"url", "'https://example.com/a'"},
          {"domain", "'example.com'"},
          {"page_title", "'Docs'"},
          {"duration", "30"},
          {"user_agent", "'agent'"},
          {"referrer", "'https://example.com/'"},
          {"viewport_width", "1920"},
          {"viewport_height", "1080"},
          {"scroll_depth", "0.5"},
          {"click_count", "3"},
          {"form_interactions", "1"},
          {"synced_to_server", "0"},
          {"created_at", "1772352001"}};
}

std::vector<DecoderCase> event_cases() {
  return {
      {"typical", {stored_event(), row_with(stored_event(), {{"id", "'e2'"}, {"session_id", "''"}})}, true},
      {"all NULL", {{}}, true},
      {"extremes",
       {row_with(stored_event(), {{"timestamp", "-1"},
                                  {"duration", "9223372036854775807"},
                                  {"viewport_width", "2147483648"},
                                  {"viewport_height", "-1"},
                                  {"click_count", "4294967297"},
                                  {"form_interactions", "-9223372036854775808"},
                                  {"scroll_depth", "'NaN'"}}),
        row_with(stored_event(), {{"scroll_depth", "9e999"}, {"created_at", "1772352001.0"}}),
        row_with(stored_event(), {{"scroll_depth", "-0.0"}, {"synced_to_server", "-7"}})},
       true},
      {"awkward texts",
       {row_with(stored_event(), {{"page_title", "CAST(X'610062' AS TEXT)"},
                                  {"url", "'Заголовок \"x\" \\ y'"},
                                  {"user_agent", "''"},
                                  {"referrer", "replace(hex(zeroblob(40000)), '00', 'x')"}})},
       true},
      {"text in the time", {row_with(stored_event(), {{"timestamp", "'soon'"}})}, false},
      {"fraction in a count", {row_with(stored_event(), {{"click_count", "1.5"}})}, false},
      {"number in a text column", {row_with(stored_event(), {{"url", "7"}})}, false},
      {"text in the scroll depth", {row_with(stored_event(), {{"scroll_depth", "'deep'"}})}, false},
      // Columns the upload form does not hold are still checked.
      {"number in the user's id", {row_with(stored_event(), {{"user_id", "42"}})}, false},
      {"text in the sync flag", {row_with(stored_event(), {{"synced_to_server", "'yes'"}})}, false},
      {"a bad row after a good one",
       {stored_event(), row_with(stored_event(), {{"id", "'e2'"}, {"created_at", "'x'"}})},
       false},
  };
}

// Equal upload forms, the scroll depth compared bit for bit (a NaN equals a NaN, -0.0 is not 0.0).
::testing::AssertionResult same_sent(const BreakData& a, const BreakData& b) {
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << json::to_json_text(a) << "\nand\n" << json::to_json_text(b);
}

::testing::AssertionResult same_sent(BrowserEventData a, BrowserEventData b) {
  const auto bits = [](const std::optional<double>& d) { return d ? std::bit_cast<std::uint64_t>(*d) : 0; };
  if (a.scroll_depth.has_value() != b.scroll_depth.has_value() || bits(a.scroll_depth) != bits(b.scroll_depth))
    return ::testing::AssertionFailure() << "scroll depths differ";
  a.scroll_depth = b.scroll_depth = std::nullopt;
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << json::to_json_text(a) << "\nand\n" << json::to_json_text(b);
}

template <class Row, class Sent, class ToPayload>
void expect_both_reads_agree(std::span<const std::string_view> columns, const std::vector<DecoderCase>& cases,
                             ToPayload to_payload) {
  auto connection = sqlite::Connection::open(":memory:");
  ASSERT_TRUE(connection);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(velkorin::testing::fill_fixture(*connection, columns, c.rows));
    auto statement = connection->prepare("SELECT * FROM fixture ORDER BY position");
    ASSERT_TRUE(statement);
    auto rows = read_rows<Row>(*statement);
    statement->reset();
    auto direct = read_rows<Sent>(*statement);
    ASSERT_EQ(rows.has_value(), c.reads) << (rows ? "" : rows.error().display());
    ASSERT_EQ(direct.has_value(), c.reads) << (direct ? "" : direct.error().display());
    if (!c.reads) {
      EXPECT_EQ(direct.error().display(), rows.error().display());
      EXPECT_EQ(direct.error().sqlite_code, SQLITE_MISMATCH);
      continue;
    }
    const std::vector<Sent> through_rows = to_payload(std::move(*rows));
    ASSERT_EQ(direct->size(), c.rows.size());
    ASSERT_EQ(through_rows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_TRUE(same_sent((*direct)[i], through_rows[i])) << i;
  }
}

TEST(RecordRowDecoders, BreaksReadStraightIntoTheUploadFormAgreeWithTheirRowsConverted) {
  expect_both_reads_agree<BreakRecord, BreakData>(kBreakColumns, break_cases(), breaks_to_payload);
}

TEST(RecordRowDecoders, BrowserEventsReadStraightIntoTheUploadFormAgreeWithTheirRowsConverted) {
  expect_both_reads_agree<BrowserEvent, BrowserEventData>(kBrowserEventColumns, event_cases(),
                                                          browser_events_to_payload);
}

// The conversions both reads share, shown on values: ids that are not decimal
// become 0, counts keep their low 32 bits, any flag but 0 is set.
TEST(RecordRowDecoders, IdsCountsAndFlagsTakeTheUploadFormsWidths) {
  auto connection = sqlite::Connection::open(":memory:");
  ASSERT_TRUE(connection);
  ASSERT_NO_FATAL_FAILURE(velkorin::testing::fill_fixture(
      *connection, kBreakColumns,
      {row_with(stored_break(), {{"user_id", "'4x'"}, {"org_id", "'-3'"}, {"was_auto_ended", "4294967296"}}), {}}));
  auto breaks = connection->prepare("SELECT * FROM fixture ORDER BY position");
  ASSERT_TRUE(breaks);
  auto sent_breaks = read_rows<BreakData>(*breaks);
  ASSERT_TRUE(sent_breaks) << sent_breaks.error().display();
  ASSERT_EQ(sent_breaks->size(), 2u);
  EXPECT_EQ((*sent_breaks)[0].user_id, 0);
  EXPECT_EQ((*sent_breaks)[0].org_id, -3);
  EXPECT_TRUE((*sent_breaks)[0].was_auto_ended);
  EXPECT_EQ((*sent_breaks)[1], BreakData{});

  ASSERT_NO_FATAL_FAILURE(velkorin::testing::fill_fixture(
      *connection, kBrowserEventColumns,
      {row_with(stored_event(), {{"viewport_width", "2147483648"}, {"click_count", "4294967297"}}), {}}));
  auto events = connection->prepare("SELECT * FROM fixture ORDER BY position");
  ASSERT_TRUE(events);
  auto sent_events = read_rows<BrowserEventData>(*events);
  ASSERT_TRUE(sent_events) << sent_events.error().display();
  ASSERT_EQ(sent_events->size(), 2u);
  EXPECT_EQ((*sent_events)[0].viewport_width, -2147483648);
  EXPECT_EQ((*sent_events)[0].click_count, 1);
  EXPECT_EQ((*sent_events)[0].scroll_depth, 0.5);
  EXPECT_EQ((*sent_events)[1], BrowserEventData{});
}

}  // namespace
}  // namespace velkorin::db::record_decoders
