import { waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { z } from "../zod";
import { installFakeBridge } from "../../test/fakeBridge";
import { BRIDGE_MISSING, currentWindowLabel, invoke, invokeChecked, listenWhileMounted, loadStore, serviceApiBase } from "./bridge";
import { breakStatusSchema, loginResponseSchema, networkStatusSchema } from "./replies";

describe("bridge facade", () => {
  it("sends only defined argument keys and passes the reply through", async () => {
    const fake = installFakeBridge();
    await expect(invoke("save_project", { id: 7, name: "Alpha", note: undefined })).resolves.toBe("Project saved successfully");
    expect(fake.calls.at(-1)).toEqual({ command: "save_project", args: { id: 7, name: "Alpha" } });
    await expect(invoke("get_app_version")).resolves.toBe("0.4.0");
  });

  it("rejects with the program's plain text", async () => {
    installFakeBridge();
    const cases: [string, Record<string, unknown>, string][] = [
      ["get_sync_stats", {}, "Command get_sync_stats not allowed by ACL"],
      ["restart_app", {}, "Command restart_app not allowed by ACL"],
      ["open_countdown_window", {}, "Command open_countdown_window not allowed by ACL"],
      ["save_current_session_time", { seconds: 5 }, "command save_current_session_time missing required key breakSeconds"],
      ["save_settings", { timeout: 5 }, "command save_settings missing required key screenshotFrequency"],
      ["get_me_cache", {}, "command get_me_cache missing required key userId"],
    ];
    for (const [command, args, text] of cases) await expect(invoke(command, args)).rejects.toBe(text);
  });

  it("reads a reply of another shape as null and logs where and how it differs, never its values", async () => {
    const secret = "eyJsecret.token.value";
    const login = { success: true, mode: "online", user: null, access_token: secret, refresh_token: secret, expires_in: 3600 };
    const cases: [string, z.ZodMiniType, unknown, string | null][] = [
      ["login_desktop_offline", loginResponseSchema, login, null],
      ["login_desktop_offline", loginResponseSchema, { ...login, expires_in: "3600" }, "expires_in: Invalid input: expected number, received string"],
      ["login_desktop_offline", loginResponseSchema, { ...login, user: { userId: "42" } }, "user.userId: Invalid input: expected number, received string"],
      ["test_network_status", networkStatusSchema, { is_online: "yes", api_reachable: true }, "is_online: Invalid input: expected boolean, received string"],
      ["get_break_status", breakStatusSchema, "on break", "value: Invalid input: expected object, received string"],
    ];
    for (const [command, schema, reply, mismatch] of cases) {
      installFakeBridge().on(command, () => reply);
      const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
      const read = await invokeChecked(command, schema, { email: "a@b.c", password: "x" });
      if (mismatch === null) {
        expect(read).toEqual(reply);
        expect(warn).not.toHaveBeenCalled();
      } else {
        expect(read).toBeNull();
        expect(warn).toHaveBeenCalledExactlyOnceWith(`⚠️ Ignoring the reply of ${command}:`, expect.stringContaining(mismatch));
        expect(JSON.stringify(warn.mock.calls)).not.toContain(secret);
      }
      warn.mockRestore();
    }
  });

  it("rejects every call when the page runs without the program", async () => {
    await expect(invoke("get_app_version")).rejects.toBe(BRIDGE_MISSING);
    expect(currentWindowLabel()).toBe("main");
    expect(serviceApiBase()).toBe("/api/v1");
  });

  it("gives the store to the main window only; a stored value of another shape reads as missing", async () => {
    installFakeBridge({ label: "main", storeFile: { expiry: 10, user: "Dana" } });
    const store = await loadStore("store.dat");
    await expect(store.get("expiry", z.number())).resolves.toBe(10);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    for (const key of ["user", "accessToken"]) await expect(store.get(key, z.number())).resolves.toBeUndefined();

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
