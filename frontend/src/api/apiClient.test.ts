import type { AxiosError } from "axios";
import { describe, expect, it, vi } from "vitest";
import { DEMO_USER, installFakeBridge } from "../../test/fakeBridge";
import { fakeHttp, realTransport } from "../../test/http";
import { TOKEN_LIFETIMES, lifetimeWarnings } from "../../test/tokenLifetimes";
import { pageLoader } from "../navigation/pageLoader";
import { endSession, getAccessToken, setAccessToken } from "./accessToken";
import { apiClient } from "./apiClient";
import { MAX_REPLY_CHARS } from "./replySize";

const MINUTE = 60_000;

/**
 * A fetch whose 200 reply streams JSON white space in 64 KiB pieces and never
 * ends (unless `total` bytes end it), announcing `length` when given; it
 * counts what the page pulled and whether the page hung up.
 */
function streamingFetch({ length, total = Infinity }: { length?: number; total?: number } = {}) {
  const piece = new Uint8Array(64 * 1024).fill(0x20);
  const seen = { pulled: 0, hungUp: false };
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (seen.pulled >= total) return controller.close();
      const last = total - seen.pulled < piece.byteLength ? piece.subarray(0, total - seen.pulled) : piece;
      seen.pulled += last.byteLength;
      // The last piece closes a finite body with "[]", so it parses.
      controller.enqueue(seen.pulled >= total ? new Uint8Array([...last.subarray(2), 0x5b, 0x5d]) : last);
    },
    cancel() {
      seen.hungUp = true;
    },
  });
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  if (length !== undefined) headers["Content-Length"] = String(length);
  vi.stubGlobal("fetch", vi.fn(() => Promise.resolve(new Response(body, { status: 200, headers }))));
  apiClient.defaults.adapter = realTransport;
  return seen;
}

function bridgeWithSession(expiresInMs: number | null) {
  const fake = installFakeBridge({
    session: DEMO_USER.email,
    storeFile: expiresInMs === null ? {} : { expiry: Date.now() + expiresInMs },
  });
  return fake;
}

const refreshes = (fake: ReturnType<typeof installFakeBridge>) =>
  fake.commandNames().filter((c) => c === "refresh_desktop_tokens").length;

describe("apiClient", () => {
  it.each([
    [4, 1],
    [6, 0],
  ])("two requests %i minutes before expiry cause %i refresh", async (minutes, expected) => {
    const fake = bridgeWithSession(minutes * MINUTE);
    setAccessToken("eyJold.token.sig");
    const sent = fakeHttp();
    await Promise.all([apiClient.get("/me"), apiClient.get("/organisation/projects/currentUser")]);
    expect(refreshes(fake)).toBe(expected);
    expect(sent).toHaveLength(2);
    for (const request of sent) expect(request.authorization).toMatch(/^Bearer eyJ/);
  });

  it("has the program make each request: method, path and query below the REST base, token, type and body", async () => {
    const fake = bridgeWithSession(60 * MINUTE);
    setAccessToken("eyJold.token.sig");
    const fetchMock = vi.fn();
    vi.stubGlobal("fetch", fetchMock);
    fake.on("service_request", () => ({ status: 200, headers: { "content-type": "application/json" }, body: '{"saved":true}' }));
    apiClient.defaults.adapter = realTransport;
    const reply = await apiClient.patch("/me", { fullName: "Dana" }, { params: { fields: "a b" } });
    expect(reply.data).toEqual({ saved: true });
    expect(reply.headers["content-type"]).toBe("application/json");
    expect(fake.calls.find((c) => c.command === "service_request")?.args).toEqual({
      method: "PATCH",
      path: "/me?fields=a+b",
      authorization: "Bearer eyJold.token.sig",
      contentType: "application/json",
      body: '{"fullName":"Dana"}',
    });
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("tells a request the program got no reply to as a network failure, and a success past the bound as too large", async () => {
    const fake = bridgeWithSession(60 * MINUTE);
    setAccessToken("eyJold.token.sig");
    apiClient.defaults.adapter = realTransport;
    fake.fail("service_request", "Couldn't connect to server: Failed to connect to 127.0.0.1 port 9");
    const unanswered = (await apiClient.get("/me").then(() => undefined, (error: unknown) => error)) as AxiosError;
    expect(unanswered).toMatchObject({ code: "ERR_NETWORK", message: "Network Error" });
    expect(unanswered.response).toBeUndefined();
    fake.on("service_request", () => ({ tooLarge: true }));
    await expect(apiClient.get("/organisation/projects/currentUser")).rejects.toThrow(
      "The service's reply is too large to read (over 16.0 MB; at most 16.0 MB is read)",
    );
    fake.on("service_request", () => ({ status: 503, headers: {}, body: "" }));
    await expect(apiClient.get("/me")).rejects.toMatchObject({ code: "ERR_BAD_RESPONSE", response: { status: 503, data: "" } });
  });

  it("sends nothing the program is asked for outside its REST base", async () => {
    const fake = bridgeWithSession(60 * MINUTE);
    setAccessToken("eyJold.token.sig");
    apiClient.defaults.adapter = realTransport;
    await expect(apiClient.get("https://elsewhere.example/steal")).rejects.toThrow("Not a request to the service: https://elsewhere.example/steal");
    expect(fake.commandNames()).not.toContain("service_request");
  });

  it("reads a streamed reply within the bound whole, as JSON", async () => {
    bridgeWithSession(60 * MINUTE);
    setAccessToken("eyJold.token.sig");
    const stream = streamingFetch({ total: MAX_REPLY_CHARS });
    const reply = await apiClient.get("/organisation/projects/currentUser");
    expect(reply.data).toEqual([]);
    expect(stream.pulled).toBe(MAX_REPLY_CHARS);
  });

  it("over the real transport, resends after a 401 and reads the answer as JSON; an error keeps its status and body", async () => {
    const fake = bridgeWithSession(60 * MINUTE);
    setAccessToken("eyJold.token.sig");
    vi.spyOn(console, "error").mockImplementation(() => {});
    const replies = [
      { status: 401, body: '{"message":"Unauthorized"}' },
      { status: 200, body: '{"projects":[]}' },
      { status: 500, body: '{"message":"down"}' },
    ];
    vi.stubGlobal(
      "fetch",
      vi.fn(() => {
        const { status, body } = replies.shift()!;
        return Promise.resolve(new Response(body, { status, headers: { "Content-Type": "application/json" } }));
      }),
    );
    apiClient.defaults.adapter = realTransport;
    expect((await apiClient.get("/organisation/projects/currentUser")).data).toEqual({ projects: [] });
    expect(refreshes(fake)).toBe(1);
    await expect(apiClient.get("/me")).rejects.toMatchObject({ response: { status: 500, data: { message: "down" } } });
  });

  it("calls the service the program names, whatever the page was built with", async () => {
    installFakeBridge({ session: DEMO_USER.email, storeFile: { expiry: Date.now() + 60 * MINUTE }, apiBase: "https://tenant.example:8443/api/v1" });
    setAccessToken("eyJold.token.sig");
    const sent = fakeHttp();
    await apiClient.get("/me");
    expect(sent[0]).toMatchObject({ base: "https://tenant.example:8443/api/v1", url: "/me" });
  });

  it("resends once after a 401 and hands a second 401 to the caller", async () => {
    const fake = bridgeWithSession(60 * MINUTE);
    setAccessToken("eyJold.token.sig");
    vi.spyOn(console, "error").mockImplementation(() => {});
    const sent = fakeHttp(() => ({ status: 401, data: { message: "Unauthorized" } }));
    await expect(apiClient.get("/me")).rejects.toMatchObject({ response: { status: 401 } });
    expect(sent).toHaveLength(2);
    expect(refreshes(fake)).toBe(1);
  });

  it("recovers a missing token from the program and never writes it down", async () => {
    const fake = bridgeWithSession(60 * MINUTE);
    const sent = fakeHttp();
    await apiClient.get("/me");
    expect(refreshes(fake)).toBe(1);
    const token = getAccessToken()!;
    expect(sent[0].authorization).toBe(`Bearer ${token}`);

    expect(fake.storeFile).toMatchObject({ user: { userId: 42 }, expiry: expect.any(Number) as unknown });
    expect(JSON.parse(localStorage.getItem("authData")!)).toMatchObject({ userId: 42, userName: "Dana Reyes" });
    const persisted = JSON.stringify([fake.storeFile, { ...localStorage }, document.cookie]);
    expect(persisted).not.toContain(token);
    expect(fake.loginStatus.user).toMatchObject({ user_id: 42, access_token: token });
    expect(fake.keyringToken).toBe(token);
  });

  it.each(TOKEN_LIFETIMES)("a refresh stating a lifetime of %s dates the session by one it can use", async (_name, stated, usable) => {
    const now = 1_800_000_000_000;
    vi.spyOn(Date, "now").mockReturnValue(now);
    const fake = bridgeWithSession(null);
    fake.on("refresh_desktop_tokens", () => ({ success: true, mode: "online", user: DEMO_USER, access_token: "eyJnew.token.sig", refresh_token: "r", expires_in: stated, message: null }));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const sent = fakeHttp();
    await apiClient.get("/me");
    expect(sent[0].authorization).toBe("Bearer eyJnew.token.sig");
    expect(fake.storeFile).toMatchObject({ expiry: now + usable * 1000 });
    expect(localStorage.getItem("tokenExpiresAt")).toBe(String(now + usable * 1000));
    expect(lifetimeWarnings(warn)).toHaveLength(stated === usable ? 0 : 1);
  });

  it("on a failed refresh clears the session, returns to sign-in and still sends the request", async () => {
    const fake = bridgeWithSession(null);
    fake.fail("refresh_desktop_tokens", "Cannot refresh tokens while offline");
    localStorage.setItem("authData", JSON.stringify({ userId: 42 }));
    localStorage.setItem("tokenExpiresAt", "1");
    vi.spyOn(console, "error").mockImplementation(() => {});
    const sent = fakeHttp();
    await apiClient.get("/me");
    expect(sent[0].authorization).toBeUndefined();
    expect(pageLoader.load).toHaveBeenCalledWith("/signin");
    expect(localStorage.getItem("authData")).toBeNull();
    expect(localStorage.getItem("tokenExpiresAt")).toBeNull();
    expect(fake.storeFile).not.toHaveProperty("expiry");
  });

  it("after a 401 whose refresh fails, rejects with the refresh error", async () => {
    const fake = bridgeWithSession(60 * MINUTE);
    setAccessToken("eyJold.token.sig");
    fake.fail("refresh_desktop_tokens", "Refresh request failed: timeout");
    vi.spyOn(console, "error").mockImplementation(() => {});
    fakeHttp(() => ({ status: 401 }));
    await expect(apiClient.get("/me")).rejects.toThrow("Session expired. Please login again.");
    expect(pageLoader.load).toHaveBeenCalledWith("/signin");
  });

  it("logs a failed request without its headers or query", async () => {
    bridgeWithSession(60 * MINUTE);
    setAccessToken("eyJsecret.token.sig");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    fakeHttp(() => ({ status: 500 }));
    const { logRequestError } = await import("./apiClient");
    await apiClient.get("/me?email=dana@example.com").catch((e) => logRequestError("Profile failed", e));
    const logged = JSON.stringify(error.mock.calls);
    expect(logged).toContain("GET /me");
    expect(logged).not.toContain("eyJsecret");
    expect(logged).not.toContain("dana@example.com");
  });

  it("a request still in flight at sign-out neither refreshes the session back nor reloads the page", async () => {
    const fake = bridgeWithSession(60 * MINUTE);
    vi.spyOn(console, "error").mockImplementation(() => {});
    fakeHttp(() => ({ status: 401 }));
    endSession();
    await expect(apiClient.get("/organisation/projects/currentUser")).rejects.toMatchObject({ response: { status: 401 } });
    expect(refreshes(fake)).toBe(0);
    expect(fake.commandNames()).not.toContain("set_login_status");
    expect(pageLoader.load).not.toHaveBeenCalled();
    setAccessToken("eyJnext.token.sig");
  });
});
