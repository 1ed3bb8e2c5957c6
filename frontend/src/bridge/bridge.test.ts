import { waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../../test/fakeBridge";
import { BRIDGE_MISSING, currentWindowLabel, invoke, listenWhileMounted, loadStore, serviceApiBase } from "./bridge";

describe("bridge facade", () => {
  it("sends only defined argument keys and passes the reply through", async () => {
    const fake = installFakeBridge();
    await expect(invoke("save_settings", { timeout: 5, blurScreenshot: undefined })).resolves.toBe("Settings saved successfully");
    expect(fake.calls.at(-1)).toEqual({ command: "save_settings", args: { timeout: 5 } });
    await expect(invoke("get_app_version")).resolves.toBe("0.4.0");
  });

  it("rejects with the program's plain text", async () => {
    installFakeBridge();
    const cases: [string, Record<string, unknown>, string][] = [
      ["get_sync_stats", {}, "Command get_sync_stats not allowed by ACL"],
      ["restart_app", {}, "Command restart_app not allowed by ACL"],
      ["open_countdown_window", {}, "Command open_countdown_window not found"],
      ["save_current_session_time", { seconds: 5 }, "command save_current_session_time missing required key breakSeconds"],
    ];
    for (const [command, args, text] of cases) await expect(invoke(command, args)).rejects.toBe(text);
  });

  it("rejects every call when the page runs without the program", async () => {
    await expect(invoke("get_app_version")).rejects.toBe(BRIDGE_MISSING);
    expect(currentWindowLabel()).toBe("main");
    expect(serviceApiBase()).toBe("/api/v1");
  });

  it("gives the store to the main window only", async () => {
    installFakeBridge({ label: "main", storeFile: { expiry: 10 } });
    const store = await loadStore("store.dat");
    await expect(store.get("expiry")).resolves.toBe(10);

    installFakeBridge({ label: "countdown" });
    await expect(loadStore("store.dat")).rejects.toBe("Command plugin:store|load not allowed by ACL");
  });

  it("removes a listener at unmount; a refused removal is only logged", async () => {
    const main = installFakeBridge();
    const heard = vi.fn();
    const stop = listenWhileMounted("update-installed", heard);
    await waitFor(() => expect(main.listenerCount("update-installed")).toBe(1));
    main.emitNative("update-installed");
    stop();
    main.emitNative("update-installed");
    expect(heard).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(main.listenerCount("update-installed")).toBe(0));

    const countdown = installFakeBridge({ label: "countdown" });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const stopCountdown = listenWhileMounted("tracking-stopped", heard);
    await waitFor(() => expect(countdown.listenerCount("tracking-stopped")).toBe(1));
    stopCountdown();
    await waitFor(() => expect(warn).toHaveBeenCalledWith(expect.stringContaining("tracking-stopped"), "Command plugin:event|unlisten not allowed by ACL"));
  });
});
