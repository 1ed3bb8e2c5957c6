#include "shell/access_control.hpp"
#include "shell/app_context.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <array>

namespace velkorin {
namespace {

TEST(AccessControl, GrantsPerWindow) {
  const auto acl = AccessControl::standard();
  struct Case {
    std::string key;
    bool main, countdown;
  };
  const Case cases[] = {
      {"get_today_total_time", true, true},
      {"open_countdown_window", true, true},  // granted; the dispatcher then answers "not found"
      {"create", true, true},
      {"get_sync_stats", false, false},  // served, but granted to no window
      {"store_activity_data", false, false},
      {"update_sync_config", false, false},
      {"restart_app", false, false},
      {"GET_TASK", false, false},
      {plugin_key("store", "load"), true, false},
      {plugin_key("store", "save"), true, false},
      {plugin_key("event", "listen"), true, true},
      {plugin_key("event", "emit"), true, true},
      {plugin_key("event", "unlisten"), true, false},
      {plugin_key("event", "emit_to"), true, false},
      {plugin_key("window", "show"), true, true},
      {plugin_key("window", "set_focus"), true, true},
      {plugin_key("window", "hide"), true, true},
      {plugin_key("window", "is_visible"), true, false},
      {plugin_key("window", "prepare"), true, false},  // the main window's idle watch makes the countdown's page
      {plugin_key("window", "release"), true, false},
      {plugin_key("window", "minimize"), false, false},
      {plugin_key("webview", "create_webview_window"), false, false},
      {plugin_key("notification", "notify"), true, true},
      {plugin_key("notification", "permission_state"), true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(acl.check(c.key, "main", true).has_value(), c.main) << c.key;
    EXPECT_EQ(acl.check(c.key, "countdown", true).has_value(), c.countdown) << c.key;
  }
  // A duplicated entry in the permission gives two identical grants.
  EXPECT_EQ(acl.grants().at("get_recording_status").size(), 2u);
}

TEST(AccessControl, RefusesUnknownWindowsAndRemotePagesWithTheSameText) {
  const auto acl = AccessControl::standard();
  EXPECT_EQ(acl.check("get_task", "main", false).error(), "Command get_task not allowed by ACL");
  EXPECT_EQ(acl.check("get_task", "popup", true).error(), "Command get_task not allowed by ACL");
  EXPECT_EQ(acl.check("plugin:store|load", "countdown", true).error(), "Command plugin:store|load not allowed by ACL");
}

TEST(AppContext, WindowsAndPolicy) {
  const auto ctx = generate_app_context({.service_url = "https://api.velkorin.example", .development = false});
  ASSERT_EQ(ctx.windows.size(), 2u);
  const auto& main = ctx.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.title, "Velkorin Desktop App");
  EXPECT_EQ(std::pair(main.width, main.height), std::pair(1200, 700));
  EXPECT_TRUE(main.visible && main.decorations && main.resizable && !main.always_on_top && !main.transparent);
  const auto* countdown = ctx.window("countdown");
  ASSERT_TRUE(countdown);
  EXPECT_EQ(std::pair(countdown->width, countdown->height), std::pair(400, 220));
  EXPECT_TRUE(countdown->center && countdown->transparent && countdown->always_on_top);
  EXPECT_FALSE(countdown->visible || countdown->decorations || countdown->resizable || countdown->minimizable);
  EXPECT_EQ(countdown->url, "index.html#/countdown");
  // The countdown waits hidden most of the day without its page; the main window keeps its own.
  EXPECT_TRUE(countdown->page_on_demand);
  EXPECT_FALSE(main.page_on_demand);

  const auto& csp = ctx.content_security_policy;
  EXPECT_NE(csp.find("script-src 'self';"), std::string::npos) << csp;
  EXPECT_EQ(csp.find("'unsafe-inline' ;"), std::string::npos);
  EXPECT_NE(csp.find("connect-src 'self' https://api.velkorin.example "), std::string::npos) << csp;
  EXPECT_NE(csp.find("media-src 'self' https://storage.velkorin.example https://api.velkorin.example;"),
            std::string::npos)
      << csp;
  EXPECT_EQ(csp.find("http://"), std::string::npos) << csp;
  EXPECT_TRUE(csp.ends_with("object-src 'none'; base-uri 'self'; frame-ancestors 'none';")) << csp;

  // The page may reach the service's origin and calls its API under the service's own path.
  const auto dev = generate_app_context({.service_url = "http://127.0.0.1:8080/tenant", .development = true});
  EXPECT_NE(dev.content_security_policy.find("connect-src 'self' http://localhost:5000 http://127.0.0.1:8080 "),
            std::string::npos)
      << dev.content_security_policy;
  EXPECT_EQ(dev.service_api_base, "http://127.0.0.1:8080/tenant/api/v1");

  EXPECT_EQ(ctx.updater.pubkey.size(), 152u);
  EXPECT_EQ(ctx.icon[3], 0);  // a transparent corner
  EXPECT_EQ(ctx.icon[(8 * kIconSize + 8) * 4 + 3], 255);
  EXPECT_EQ(origin_of("https://a.example:8443/api/v1?x=1"), "https://a.example:8443");
}

// The context is made on a thread of its own, named and with an 8 MiB
// stack, and comes back as it was made there.
TEST(AppContext, IsBuiltOnItsOwnThread) {
  const ContextOptions options{.service_url = "https://x.example", .development = false};
  struct Where {
    pthread_t thread{};
    std::size_t stack = 0;
    std::string name;
  } where;
  const auto built = run_context_creation(options, [&](const ContextOptions& o) {
    where.thread = pthread_self();
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &where.stack);
      pthread_attr_destroy(&attr);
    }
    std::array<char, 16> name{};
    if (pthread_getname_np(pthread_self(), name.data(), name.size()) == 0) where.name = name.data();
    return generate_app_context(o);
  });
  EXPECT_FALSE(pthread_equal(where.thread, pthread_self())) << "built on the caller's thread";
  EXPECT_EQ(where.stack, 8u * 1024 * 1024);
  EXPECT_EQ(where.name, "app-context");

  // The program's own call hands back what generate_app_context makes.
  const auto expected = generate_app_context(options);
  for (const auto& ctx : {built, run_context_creation(options)}) {
    EXPECT_EQ(ctx.version, expected.version);
    EXPECT_EQ(ctx.content_security_policy, expected.content_security_policy);
    EXPECT_EQ(ctx.service_api_base, expected.service_api_base);
    ASSERT_EQ(ctx.windows.size(), expected.windows.size());
    for (std::size_t i = 0; i < ctx.windows.size(); ++i) EXPECT_EQ(ctx.windows[i].label, expected.windows[i].label);
  }
}

}  // namespace
}  // namespace velkorin
