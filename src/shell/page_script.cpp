#include "shell/page_script.hpp"

#include <nlohmann/json.hpp>

namespace velkorin {
namespace {

// window.__VELKORIN__:
//   invoke(cmd, args)              -> Promise of the command's value; rejects with the error text
//   event.listen(name, handler)    -> Promise of an unlisten function; handler({event, payload, id})
//   event.unlisten(id), event.emit(name, payload)
//   apiBase                        the service's REST base ("{API_BASE_URL}/api/v1")
//   window.label                   the calling window ("main", "countdown")
//   window.show/hide/setFocus(label?)  label defaults to the calling window
//   window.prepare/release(label)  makes or releases the page of a window that waits hidden
//   store.load(path)               -> Promise of a store: get, set, has, delete, clear, reset, keys,
//                                     values, entries, length, reload, save
//   notification.isPermissionGranted(), requestPermission(), sendNotification({title, body} | title)
constexpr std::string_view kScript = R"JS((() => {
  "use strict";
  if (window.__VELKORIN__ || !window.webkit || !window.webkit.messageHandlers ||
      !window.webkit.messageHandlers.velkorin) return;
  const channel = window.webkit.messageHandlers.velkorin;
  const label = __LABEL__;
  const apiBase = __API_BASE__;
  const invoke = async (cmd, args) => {
    const message = JSON.stringify({ cmd, args: args === undefined ? {} : args });
    const reply = JSON.parse(await channel.postMessage(message));
    if (!reply.ok) throw reply.error;
    return reply.value;
  };
  const plugin = (name, op, args) => invoke(`plugin:${name}|${op}`, args);

  const handlers = new Map();
  const unlisten = async (id) => {
    handlers.delete(id);
    await plugin("event", "unlisten", { id });
  };
  const event = Object.freeze({
    listen: async (name, handler) => {
      const id = await plugin("event", "listen", { event: name });
      handlers.set(id, { name, handler });
      return () => unlisten(id);
    },
    unlisten,
    emit: (name, payload) => plugin("event", "emit", { event: name, payload: payload === undefined ? null : payload }),
  });
  const deliver = (name, payload) => {
    for (const [id, entry] of handlers) {
      if (entry.name !== name) continue;
      try { entry.handler({ event: name, id, payload }); } catch (e) { console.error(e); }
    }
  };

  const windowApi = Object.freeze({
    label,
    show: (target) => plugin("window", "show", target === undefined ? {} : { label: target }),
    hide: (target) => plugin("window", "hide", target === undefined ? {} : { label: target }),
    setFocus: (target) => plugin("window", "set_focus", target === undefined ? {} : { label: target }),
    prepare: (target) => plugin("window", "prepare", { label: target }),
    release: (target) => plugin("window", "release", { label: target }),
  });

  const storeOps = ["get", "set", "has", "delete", "clear", "reset", "keys", "values", "entries", "length",
                    "reload", "save"];
  const store = Object.freeze({
    load: async (path) => {
      await plugin("store", "load", { path });
      const handle = {};
      for (const op of storeOps)
        handle[op] = (key, value) => plugin("store", op, { path, key, value: value === undefined ? null : value });
      return Object.freeze(handle);
    },
  });

  const notification = Object.freeze({
    isPermissionGranted: () => plugin("notification", "is_permission_granted"),
    requestPermission: () => plugin("notification", "request_permission"),
    sendNotification: (options) => {
      const o = typeof options === "string" ? { title: options } : options || {};
      return plugin("notification", "notify", { title: String(o.title || ""), body: String(o.body || "") });
    },
  });

  Object.defineProperty(window, "__VELKORIN__", {
    value: Object.freeze({ invoke, apiBase, event, window: windowApi, store, notification, __deliver: deliver }),
    writable: false,
    configurable: false,
  });
})();)JS";

}  // namespace

std::string page_script(std::string_view label, std::string_view api_base) {
  std::string script(kScript);
  // As JSON strings, which are JavaScript literals: no value can break out of its quotes.
  for (auto [placeholder, value] : {std::pair{std::string_view("__LABEL__"), label}, {"__API_BASE__", api_base}})
    script.replace(script.find(placeholder), placeholder.size(), nlohmann::json(std::string(value)).dump());
  return script;
}

}  // namespace velkorin
