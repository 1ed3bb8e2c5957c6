#include "core/commands/service_commands.hpp"

#include "core/base/log.hpp"
#include "core/net/page_request.hpp"

#include <fmt/format.h>

namespace velkorin::commands {

void attach_service_commands(CommandRegistry& registry, const auth::AuthContext& context) {
  registry.attach("service_request", [&context](Call& call) -> CommandResult {
    const net::PageRequest page{.method = call.text("method"),
                                .path = call.text("path"),
                                .authorization = call.opt_text("authorization"),
                                .content_type = call.opt_text("contentType"),
                                .body = call.opt_text("body")};
    auto request = net::page_request(context.base_url() + "/api/v1", page);
    if (!request) {
      log::err("❌ {}\n", request.error());
      return fail(std::move(request.error()));
    }
    auto client = net::Client::create({.timeout = context.net.request_timeout});
    if (!client) return fail(std::move(client.error()));
    auto reply = net::page_reply(client->send(*request));
    if (!reply) return fail(std::move(reply.error()));
    return ok_json(std::move(*reply));
  });
}

}  // namespace velkorin::commands
