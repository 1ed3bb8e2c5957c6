#include "core/auth/connectivity.hpp"
#include "core/base/log.hpp"
#include "support/auth_fixture.hpp"

using namespace velkorin;
using namespace velkorin::auth;

namespace {

using ConnectivityTest = auth::testing::AuthFixture;

TEST_F(ConnectivityTest, HealthStatusesDecideReachability) {
  struct Case {
    std::optional<int> status;
    bool reachable;
    std::optional<std::string> error;
  } cases[] = {
      {std::nullopt, true, std::nullopt},
      {404, true, std::nullopt},
      {500, false, "API returned status: 500 Internal Server Error"},
      {503, false, "API returned status: 503 Service Unavailable"},
  };
  for (const auto& c : cases) {
    service.clear_scripts();
    if (c.status) service.script("GET", "/health", {.status = *c.status});
    const auto status = check_api_connectivity(context);
    EXPECT_TRUE(status.is_online);
    EXPECT_EQ(status.api_reachable, c.reachable);
    EXPECT_TRUE(status.response_time_ms.has_value());
    EXPECT_EQ(status.error, c.error);
  }
  service.clear_scripts();
  EXPECT_EQ(to_json(check_api_connectivity(context)).dump(),
            R"({"is_online":true,"api_reachable":true,"response_time_ms":0,"error":null})")
      << "virtual time does not move during the check";
}

TEST_F(ConnectivityTest, AHungServiceIsCutOffByTheTimeOut) {
  service.script("GET", "/health", {.hang = true});
  const auto status = check_api_connectivity(context);
  EXPECT_FALSE(status.is_online);
  EXPECT_FALSE(status.api_reachable);
  EXPECT_FALSE(status.response_time_ms);
  ASSERT_TRUE(status.error);
  EXPECT_TRUE(status.error->starts_with("Connection failed: ")) << *status.error;
}

TEST_F(ConnectivityTest, InternetProbesAreTriedInTurnAndAnyAnswerCounts) {
  service.script("GET", "/", {.status = 500});
  context.net.internet_probes = {kClosed, service.base_url() + "/", kClosed};
  EXPECT_TRUE(check_internet_connectivity(context));
  EXPECT_EQ(service.requests_to("/").at(0).method, "HEAD");

  take_internet_away();
  EXPECT_FALSE(check_internet_connectivity(context));
}

// Networks that block public sites are common: the service answering its
// health check is what makes the program online, and the public probes are
// asked only when it does not answer, to tell "no internet" from "service down".
TEST_F(ConnectivityTest, TheServiceAnsweringIsOnlineWhateverThePublicSitesDo) {
  take_internet_away();
  EXPECT_EQ(to_json(get_network_status(context)).dump(),
            R"({"is_online":true,"api_reachable":true,"response_time_ms":0,"error":null})");
  EXPECT_TRUE(is_online(context));

  // A service that answers with an error is down, but the program is not offline.
  context.net.internet_probes = {service.base_url() + "/probe"};
  service.script("GET", "/health", {.status = 503});
  const auto unhealthy = get_network_status(context);
  EXPECT_TRUE(unhealthy.is_online);
  EXPECT_FALSE(unhealthy.api_reachable);
  EXPECT_EQ(unhealthy.error, "API returned status: 503 Service Unavailable");
  EXPECT_TRUE(is_online(context));
  EXPECT_TRUE(service.requests_to("/probe").empty()) << "the probes are not asked while the service answers";

  // No answer from the service: the probes tell "service down" from "no internet".
  take_service_away();
  const auto down = get_network_status(context);
  EXPECT_FALSE(down.is_online);
  EXPECT_TRUE(down.error && down.error->starts_with("Connection failed: ")) << down.error.value_or("");
  EXPECT_TRUE(is_online(context));
  EXPECT_FALSE(service.requests_to("/probe").empty());
  take_internet_away();
  EXPECT_EQ(to_json(get_network_status(context)).dump(),
            R"({"is_online":false,"api_reachable":false,"response_time_ms":null,"error":"No internet connection"})");
  EXPECT_FALSE(is_online(context));
}

TEST_F(ConnectivityTest, TheEnvironmentNamesTheProbesInPlaceOfThePublicSites) {
  // A machine that reaches only the service counts as online once the probes point at it.
  take_internet_away();
  ASSERT_FALSE(check_internet_connectivity(context));
  env.set("VELKORIN_INTERNET_PROBES", std::string(kClosed) + "  " + service.base_url() + "/health");
  context.net = net_settings(env);
  EXPECT_EQ(context.net.internet_probes, (std::vector<std::string>{kClosed, service.base_url() + "/health"}));
  EXPECT_TRUE(check_internet_connectivity(context));
  EXPECT_EQ(service.requests_to("/health").at(0).method, "HEAD");
}

TEST(NetSettings, EnvironmentOverridesOnlyWhatItNames) {
  const NetSettings built{};
  struct Case {
    std::optional<std::string> probes, check;
    std::vector<std::string> want_probes;
    std::string want_check;
  } cases[] = {
      {std::nullopt, std::nullopt, built.internet_probes, built.network_check_url},
      {"http://a/health", std::nullopt, {"http://a/health"}, built.network_check_url},
      {" http://a/\thttp://b/ \n", "http://c/", {"http://a/", "http://b/"}, "http://c/"},
      {"   ", "", built.internet_probes, built.network_check_url},
      {"\xff\xfe", "\xff", built.internet_probes, built.network_check_url},
  };
  for (const auto& c : cases) {
    FakeEnv env;
    if (c.probes) env.set("VELKORIN_INTERNET_PROBES", *c.probes);
    if (c.check) env.set("VELKORIN_NETWORK_CHECK_URL", *c.check);
    const auto net = net_settings(env);
    EXPECT_EQ(net.internet_probes, c.want_probes) << c.probes.value_or("(unset)");
    EXPECT_EQ(net.network_check_url, c.want_check) << c.check.value_or("(unset)");
    EXPECT_EQ(net.probe_timeout, built.probe_timeout);
  }
}

}  // namespace

namespace {

// The page asks every 30 s: the log says so only when the state changes.
TEST_F(ConnectivityTest, TheNetworkStatusIsLoggedOnlyWhenItChanges) {
  const auto lines_after = [&](int checks) {
    log::Capture capture;
    for (int i = 0; i < checks; ++i) (void)get_network_status(context);
    return capture.lines(log::Stream::Out);
  };
  (void)lines_after(1);  // whatever an earlier test left as the last state
  EXPECT_TRUE(lines_after(3).empty());
  // Offline needs both gone: the service answering is online by itself.
  take_internet_away();
  EXPECT_TRUE(lines_after(3).empty());
  take_service_away();
  EXPECT_EQ(lines_after(3), std::vector<std::string>{"🌐 Network: offline (No internet connection)"});
}

}  // namespace
