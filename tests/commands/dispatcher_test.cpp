#include "support/command_harness.hpp"

#include "core/commands/core_commands.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <latch>
#include <set>
#include <thread>

namespace velkorin::commands {
namespace {

using nlohmann::json;
using testing::CommandHarness;
using testing::json_string;

struct DispatcherTest : ::testing::Test {
  DispatcherTest() { attach_core_commands(h.registry); }
  CommandHarness h;
};

std::string invalid(std::string_view key, std::string_view command, std::string_view reason) {
  return json_string(invalid_args_text(key, command, reason));
}

struct Case {
  std::string name;
  Payload args;
  bool ok;
  std::string reply;  // exact JSON text, or "" to check only the failure prefix
};

TEST_F(DispatcherTest, AnswersEachCallAsTheTableSays) {
  const Bytes bytes{1, 2, 3};
  const std::vector<Case> cases{
      {"get_task", json::object(), true, "null"},
      // Names match byte for byte only.
      {"GET_TASK", json::object(), false, json_string("Command GET_TASK not found")},
      {"get_task ", json::object(), false, json_string("Command get_task  not found")},
      {"get_tas", json::object(), false, json_string("Command get_tas not found")},
      {"restart_app", json::object(), false, json_string("Command restart_app not found")},
      // A registered command whose body is not attached reads like an unknown one.
      {"login_desktop_offline", json{{"email", "a"}, {"password", "b"}}, false,
       json_string("Command login_desktop_offline not found")},
      // Missing key: the later keys are never looked at.
      {"save_task", json{{"id", 5}}, false, invalid("name", "save_task", missing_key_text("save_task", "name"))},
      {"save_task", json{{"id", -1}}, false, ""},
      {"save_task", json{{"id", 2.5}}, false, ""},
      {"save_task", json{{"id", "5"}, {"name", "x"}}, false, ""},
      {"save_task", json{{"id", nullptr}, {"name", "x"}}, false, ""},
      {"save_project", json{{"id", 7}, {"name", 3}}, false, ""},
      {"get_project_time_today", json{{"project_id", 1}}, false,
       invalid("projectId", "get_project_time_today", missing_key_text("get_project_time_today", "projectId"))},
      {"save_task", json::array({5, "x"}), false, invalid("id", "save_task", missing_key_text("save_task", "id"))},
      // Bytes: refused at the first argument read from the payload; commands
      // that read nothing answer normally.
      {"save_task", bytes, false, invalid("id", "save_task", bytes_payload_text("save_task", "id"))},
      {"get_task", bytes, true, "null"},
      // Injected keys are never read; extra keys are ignored.
      {"get_task", json{{"state", 3}, {"extra", true}}, true, "null"},
      {"get_task_time_today", json{{"projectId", 18446744073709551615ULL}, {"taskId", 0}}, true, "0"},
      {"is_logged_in", json(nullptr), true, "false"},
      // The first of several missing keys is the one named.
      {"save_settings", json{{"screenshotFrequency", 5}, {"callTimeout", true}}, false,
       invalid("blurScreenshot", "save_settings", missing_key_text("save_settings", "blurScreenshot"))},
      {"get_recording_status", json::object(), true, "\"Idle\""},
      {"get_tracking_status", json::object(), true,
       R"({"active":false,"paused":false,"recording":false,"status":"stopped","unsaved_work_ms":0,"unsaved_break_ms":0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + (std::holds_alternative<json>(c.args) ? std::get<json>(c.args).dump() : "<bytes>"));
    auto reply = h.call(c.name, c.args);
    EXPECT_EQ(reply.ok, c.ok) << reply.json;
    if (!c.reply.empty()) {
      EXPECT_EQ(reply.json, c.reply);
    } else {
      auto text = json::parse(reply.json).get<std::string>();
      EXPECT_TRUE(text.starts_with(
          fmt::format("invalid args `{}` for command `{}`: ", c.name == "save_project" ? "name" : "id", c.name)))
          << text;
    }
  }
  // None of the refused saves changed the selection.
  EXPECT_EQ(h.value("get_task"), nullptr);
}

TEST(ArgumentDecoding, ReadsEachKindStrictly) {
  auto decode = [](std::string_view command, json args) {
    return decode_arguments(*find_command(command), Payload{std::move(args)});
  };
  auto refused_key = [](const auto& result) -> std::string {
    if (result) return "<accepted>";
    auto text = result.error();
    auto start = text.find('`') + 1;
    return text.substr(start, text.find('`', start) - start);
  };

  // Signed integers: in range only, never a string of digits or a fraction.
  EXPECT_TRUE(decode("get_me_cache", {{"userId", -9223372036854775807LL - 1}}));
  EXPECT_EQ(refused_key(decode("get_me_cache", {{"userId", 9223372036854775808ULL}})), "userId");
  EXPECT_EQ(refused_key(decode("get_me_cache", {{"userId", "123"}})), "userId");
  EXPECT_EQ(refused_key(decode("get_me_cache", json::parse(R"({"userId": 5.0})"))), "userId");
  EXPECT_EQ(refused_key(decode("get_me_cache", json::parse(R"({"userId": 1e3})"))), "userId");
  EXPECT_EQ(refused_key(decode("get_me_cache", {{"user_id", 1}})), "userId");
  // With neither key, only the first is named.
  EXPECT_EQ(refused_key(decode("save_me_cache", json::object())), "userId");
  EXPECT_EQ(refused_key(decode("save_me_cache", {{"userId", 1}})), "jsonData");
  // Unsigned: no negatives.
  EXPECT_EQ(refused_key(decode("save_current_session_time", {{"seconds", -3}, {"breakSeconds", 0}})), "seconds");
  EXPECT_EQ(refused_key(decode("save_current_session_time", {{"seconds", 12.5}, {"breakSeconds", 0}})), "seconds");
  // Booleans take only true and false.
  EXPECT_EQ(refused_key(decode("set_login_status", {{"value", 1}})), "value");
  EXPECT_EQ(refused_key(decode("set_login_status", {{"value", "true"}})), "value");
  EXPECT_EQ(refused_key(decode("set_login_status", {{"user", nullptr}})), "value");

  // Optional kinds: absent or null is none.
  auto brk = decode("start_break_tracking", {{"breakType", "lunch"}, {"intendedDurationSeconds", 900}});
  ASSERT_TRUE(brk);
  EXPECT_TRUE(std::holds_alternative<std::monostate>((*brk)[1]));
  EXPECT_TRUE(std::holds_alternative<std::monostate>((*brk)[3]));
  EXPECT_TRUE(
      decode("start_break_tracking", {{"breakType", "lunch"}, {"reason", nullptr}, {"intendedDurationSeconds", 900}}));
  EXPECT_EQ(refused_key(decode("start_break_tracking", {{"breakType", "lunch"}})), "intendedDurationSeconds");
  EXPECT_EQ(
      refused_key(decode("start_break_tracking", {{"breakType", "x"}, {"reason", 5}, {"intendedDurationSeconds", 1}})),
      "reason");
  EXPECT_TRUE(decode("set_login_status", {{"value", false}, {"user", nullptr}}));
  EXPECT_TRUE(decode("set_login_status", {{"value", false}}));
  EXPECT_TRUE(decode("start_new_session", {{"userId", nullptr}}));
  EXPECT_EQ(refused_key(decode("set_login_status", {{"value", true}, {"user", "bob"}})), "user");
  // A required record refuses null and absence.
  EXPECT_EQ(refused_key(decode("update_sync_config", {{"config", nullptr}})), "config");
  EXPECT_EQ(refused_key(decode("store_activity_data", json::object())), "interval");
  // Every argument injected: nothing to read, nothing to refuse.
  EXPECT_TRUE(decode("start_tracking_users_activity", json(42)));

  auto bytes = decode_arguments(*find_command("start_new_session"), Payload{Bytes{0xff}});
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(),
            invalid_args_text("userId", "start_new_session", bytes_payload_text("start_new_session", "userId")));
}

TEST(CommandTable, HoldsEveryCommandOnceWithItsMode) {
  std::size_t sync = 0;
  std::set<std::string_view> names;
  for (const auto& info : command_table()) {
    names.insert(info.name);
    if (info.mode == Mode::Sync) ++sync;
    EXPECT_EQ(find_command(info.name), &info);
  }
  EXPECT_EQ(names.size(), command_table().size());
  EXPECT_EQ(command_table().size(), 90u);
  EXPECT_EQ(sync, 28u);
  EXPECT_THROW(CommandRegistry().attach("restart_app", [](Call&) { return ok_null(); }), std::invalid_argument);
}

TEST_F(DispatcherTest, RunsSyncInlineAndAsyncOnThePool) {
  const auto caller = std::this_thread::get_id();
  std::atomic<std::thread::id> sync_thread, async_thread;
  h.registry.attach("get_app_version", [&](Call&) {
    sync_thread = std::this_thread::get_id();
    return ok_text("1.0.0");
  });
  std::latch release(1);
  h.registry.attach("debug_token_status", [&](Call&) {
    async_thread = std::this_thread::get_id();
    release.wait();
    return ok_text("report");
  });

  std::optional<Reply> sync_reply;
  EXPECT_TRUE(h.dispatcher.invoke_dispatcher(
      {"get_app_version", json::object(), "main", ReplyChannel([&](Reply r) { sync_reply = r; })}));
  ASSERT_TRUE(sync_reply);  // answered before the dispatcher returned
  EXPECT_EQ(sync_reply->json, "\"1.0.0\"");
  EXPECT_EQ(sync_thread.load(), caller);

  std::promise<Reply> async_reply;
  EXPECT_TRUE(h.dispatcher.invoke_dispatcher(
      {"debug_token_status", json::object(), "main", ReplyChannel([&](Reply r) { async_reply.set_value(r); })}));
  release.count_down();  // the dispatcher returned while the body was still held
  EXPECT_EQ(async_reply.get_future().get().json, "\"report\"");
  EXPECT_NE(async_thread.load(), caller);

  // Unknown: false and no reply.
  bool replied = false;
  EXPECT_FALSE(h.dispatcher.invoke_dispatcher(
      {"open_countdown_window", json::object(), "main", ReplyChannel([&](Reply) { replied = true; })}));
  EXPECT_FALSE(replied);
}

TEST_F(DispatcherTest, ConcurrentCallsAreEachAnsweredOnce) {
  h.registry.attach("debug_user_context", [](Call&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ok_text("ctx");
  });
  constexpr int calls = 40;
  std::atomic<int> replies{0};
  std::latch all(calls);
  std::vector<ReplyChannel> channels;
  for (int i = 0; i < calls; ++i) {
    channels.emplace_back([&](Reply r) {
      EXPECT_EQ(r.json, "\"ctx\"");
      ++replies;
      all.count_down();
    });
    h.dispatcher.handle_page_call({"debug_user_context", json::object(), "main", channels.back()});
  }
  all.wait();
  h.pool.shutdown();
  EXPECT_EQ(replies.load(), calls);
  for (auto& channel : channels) EXPECT_FALSE(channel.send({true, "null"}));  // single use
}

TEST_F(DispatcherTest, ABlockedBodyHoldsUpNoOtherCommand) {
  std::latch release(1);
  h.registry.attach("force_sync_now", [&](Call&) {
    release.wait();
    return ok_text("synced");
  });
  std::vector<std::promise<Reply>> blocked(3);
  for (auto& p : blocked) {
    h.dispatcher.handle_page_call(
        {"force_sync_now", json::object(), "main", ReplyChannel([&p](Reply r) { p.set_value(r); })});
  }
  // Every worker so far is stuck; a new call still gets its answer.
  h.state.today_total_seconds = 0;
  EXPECT_EQ(h.call("save_current_session_time", json{{"seconds", 0}, {"breakSeconds", 0}}).json, "null");
  release.count_down();
  for (auto& p : blocked) EXPECT_EQ(p.get_future().get().json, "\"synced\"");
}

TEST_F(DispatcherTest, BodyFailuresBecomeFailureReplies) {
  h.registry.attach("debug_sync_payload", [](Call&) { return fail("Sync service not initialized"); });
  h.registry.attach("get_app_version", [](Call&) { return ok_text(std::string("bad \xff utf8")); });
  h.registry.attach("test_api_connection", [](Call&) -> CommandResult { throw std::runtime_error("boom"); });
  h.registry.attach("test_actual_api_call", [](Call&) { return CommandResult{RawJson{"\"\xc3\x28\""}}; });

  auto reply = h.call("debug_sync_payload");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.json, "\"Sync service not initialized\"");

  for (const char* name : {"get_app_version", "test_api_connection", "test_actual_api_call"}) {
    SCOPED_TRACE(name);
    reply = h.call(name);
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(json::parse(reply.json).is_string());
  }
}

}  // namespace
}  // namespace velkorin::commands
