// An in-memory stand-in for the program behind `window.__VELKORIN__`: it
// answers the commands the page invokes with replies shaped like the real
// ones, applies the per-window access check, and rejects with the program's
// exact error texts. Tests script it further with `on` and `fail`.
// Kept free of imports (types and the list of commands aside) so the browser
// tests can bundle and inject it.
import type { NativeBridge, NativeEvent, NativeStoreHandle, NotificationPermission } from "../src/bridge/native";
import type { LoginResponse, UserProfile } from "../src/bridge/replies";
import pageCommands from "./generated/pageCommands.json";

export interface FakeAccount {
  password: string;
  user: UserProfile;
}

export interface FakeOptions {
  label?: "main" | "countdown";
  /** The service's REST base the program hands to the page. */
  apiBase?: string;
  accounts?: FakeAccount[];
  /** Whether the service answers; offline sign-in then uses the cached credentials. */
  online?: boolean;
  /** E-mail whose offline tokens are stored in the secret store. */
  session?: string | null;
  /** The legacy keyring access token (`set_access_token`). */
  keyringToken?: string | null;
  /** Contents of "store.dat" at start. */
  storeFile?: Record<string, unknown>;
  todayTotalSeconds?: number;
  /** The program's tracking flags at start. */
  tracking?: { active: boolean; paused: boolean };
}

export const DEMO_USER: UserProfile = {
  userId: 42,
  employeeId: 7,
  fullName: "Dana Reyes",
  email: "dana@example.com",
  userTimezone: "Europe/Berlin",
  accessLevel: "user",
  organisation: "Acme Works",
  organisationId: 3,
  organisationSettings: { timezone: "Europe/Berlin" },
  videoRecordingSettings: null,
};
export const DEMO_PASSWORD = "correct-horse";

// The commands a page may call, with the windows that may call each and the
// keys it sends: written at build time from the program's command table.
const COMMANDS: Record<string, { windows: string[]; args: { key: string; optional: boolean }[] }> = pageCommands;
const CACHE_TTL_MS = 604_800_000;
const UNREACHABLE = "Unable to login. Please check your internet connection and try again. Error: ";

type Reply = (args: Record<string, unknown>) => unknown;

/** The most of a service reply the program hands the page, in bytes. */
const REPLY_BOUND = 16 * 1024 * 1024;

/** A body's text when it is no longer than `bound` bytes; past it the transfer is cancelled and null is the answer. */
async function readWithin(body: ReadableStream<Uint8Array> | null, bound: number): Promise<string | null> {
  if (!body) return "";
  const reader = body.getReader();
  const decoder = new TextDecoder();
  let read = 0;
  let text = "";
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return text + decoder.decode();
    read += value.byteLength;
    if (read > bound) {
      await reader.cancel();
      return null;
    }
    text += decoder.decode(value, { stream: true });
  }
}

export class FakeBridge implements NativeBridge {
  readonly calls: { command: string; args: Record<string, unknown> }[] = [];
  readonly apiBase: string;
  readonly emitted: { event: string; payload: unknown }[] = [];
  online: boolean;
  session: string | null;
  sessionExpired = false;
  accessTokenExpired = false;
  keyringToken: string | null;
  loginStatus: { value: boolean; user: unknown } = { value: false, user: null };
  /** Makes `set_login_status` refuse every user it is to sign in, as the program refuses one it cannot read. */
  refusesUsers = false;
  /** Saved contents of "store.dat"; `storeWorking` holds unsaved changes. */
  storeFile: Record<string, unknown>;
  storeWorking: Record<string, unknown> | null = null;
  caches = new Map<string, { json: string; expires: number }>();
  tracking = { active: false, paused: false };
  onBreak = false;
  /** The program's storage-full message while its store has no room; null: it has room. */
  storageFull: string | null = null;
  /** Why the program's store could not be opened, for the whole run; null: it opened. */
  storeUnavailable: string | null = null;
  todayTotalSeconds: number;
  todayBreakSeconds = 0;
  /**
   * The open break's type, start in Unix seconds and intended length in seconds (30 minutes when not given),
   * and its start on the boot-time clock (`bootMs`) it is measured on; when not given, it began at `start`.
   */
  openBreak: { type: string; start: number; duration?: number; bootStart?: number } | null = null;
  project: unknown = null;
  task: unknown = null;
  autoSyncRunning = false;
  /** The program's autostart entry. */
  autostart = false;
  /** While true the page is going away (a reload): its calls reach nothing and are never answered. */
  pageGone = false;
  /** When the desktop last had input (any program's, as the idle probe sees it); null: no probe. */
  systemInputAt: number | null = Date.now();
  /** Milliseconds the machine slept: the boot-time clock counted them, the page's performance.now() did not. */
  private sleptMs = 0;
  /**
   * Milliseconds tracked so far (neither paused nor on a break) as of `at`, on the program's monotonic
   * clock of tracked time, which a suspend or a new wall clock does not move (performance.now() here).
   */
  private tracked = { ms: 0, at: performance.now() };
  /** When the day's counters were last set (loaded at the start, or saved): tracked milliseconds then and the moment (`bootMs`). */
  private totalsMark = { trackedMs: 0, at: this.bootMs() };
  private accounts: FakeAccount[];
  private cachedProfiles = new Set<string>();
  private overrides = new Map<string, Reply>();
  private listeners = new Map<number, { event: string; handler: (e: NativeEvent) => void }>();
  private nextListener = 1;
  private tokenSerial = 1;
  private accessToken = "";

  readonly window: NativeBridge["window"];
  readonly event: NativeBridge["event"];
  readonly store: NativeBridge["store"];
  readonly notification: NativeBridge["notification"];

  constructor(options: FakeOptions = {}) {
    this.apiBase = options.apiBase ?? "https://api.velkorin.example/api/v1";
    this.online = options.online ?? true;
    this.accounts = options.accounts ?? [{ password: DEMO_PASSWORD, user: DEMO_USER }];
    this.session = options.session ?? null;
    if (this.session) {
      this.cachedProfiles.add(this.session);
      this.accessToken = this.mintToken();
    }
    this.keyringToken = options.keyringToken ?? null;
    this.storeFile = { ...(options.storeFile ?? {}) };
    this.todayTotalSeconds = options.todayTotalSeconds ?? 0;
    if (options.tracking) this.tracking = { ...options.tracking };
    const label = options.label ?? "main";

    this.window = {
      label,
      show: (target) => this.plugin("window|show", () => this.record("window.show", { label: target })),
      hide: (target) => this.plugin("window|hide", () => this.record("window.hide", { label: target })),
      setFocus: (target) => this.plugin("window|set_focus", () => this.record("window.setFocus", { label: target })),
      prepare: (target) =>
        this.plugin("window|prepare", () => this.record("window.prepare", { label: target }), "main"),
      release: (target) =>
        this.plugin("window|release", () => this.record("window.release", { label: target }), "main"),
    };
    const unlisten = (id: number) => this.plugin("event|unlisten", () => void this.listeners.delete(id), "main");
    this.event = {
      listen: async (event, handler) => {
        const id = await this.plugin("event|listen", () => {
          const id = this.nextListener++;
          this.listeners.set(id, { event, handler });
          return id;
        });
        return () => unlisten(id);
      },
      unlisten,
      emit: (event, payload) =>
        this.plugin("event|emit", () => {
          this.emitted.push({ event, payload });
          this.deliver(event, payload);
        }),
    };
    const storeOp = <T>(op: string, body: () => T) => this.plugin(`store|${op}`, body, "main");
    const working = () => (this.storeWorking ??= { ...this.storeFile });
    const handle: NativeStoreHandle = {
      get: (key) => storeOp("get", () => working()[key] ?? null),
      set: (key, value) => storeOp("set", () => void (working()[key] = value)),
      has: (key) => storeOp("has", () => key in working()),
      delete: (key) =>
        storeOp("delete", () => {
          const had = key in working();
          delete working()[key];
          return had;
        }),
      keys: () => storeOp("keys", () => Object.keys(working())),
      save: () => storeOp("save", () => void (this.storeFile = { ...working() })),
    };
    this.store = { load: () => storeOp("load", () => void working()).then(() => handle) };
    this.notification = {
      isPermissionGranted: () => this.plugin("notification|is_permission_granted", () => true),
      requestPermission: () =>
        this.plugin("notification|request_permission", (): NotificationPermission => "granted"),
      sendNotification: (options) =>
        this.plugin("notification|notify", () => this.record("notification.send", options)),
    };
  }

  /** Replaces the reply of a command; a thrown value becomes the rejection. */
  on(command: string, reply: Reply): this {
    this.overrides.set(command, reply);
    return this;
  }

  /** Makes a command reject with `text`. */
  fail(command: string, text: string): this {
    return this.on(command, () => {
      throw text;
    });
  }

  /** The program's store fills (with its message) or has room again (null), and tells the pages. */
  setStorageFull(message: string | null): void {
    this.storageFull = message;
    this.deliver("storage-status", { full: message !== null, message });
  }

  /**
   * The program's `service_request`, made with the page's fetch (which tests stub) and read as the
   * program reads it: no further than the page's bound, a success reply past it told as too large.
   */
  private async serviceRequest(args: Record<string, unknown>): Promise<unknown> {
    const headers: Record<string, string> = {};
    if (typeof args.authorization === "string") headers.Authorization = args.authorization;
    if (typeof args.contentType === "string") headers["Content-Type"] = args.contentType;
    let reply: Response;
    try {
      reply = await fetch(this.apiBase + String(args.path), {
        method: String(args.method),
        headers,
        body: typeof args.body === "string" ? args.body : undefined,
      });
    } catch (error) {
      throw `Couldn't connect to server: ${String(error)}`;
    }
    const body = await readWithin(reply.body, REPLY_BOUND);
    if (body === null && reply.ok) return { tooLarge: true };
    const replyHeaders: Record<string, string> = {};
    reply.headers.forEach((value, name) => (replyHeaders[name] = value));
    return { status: reply.status, headers: replyHeaders, body: body ?? "" };
  }

  /** Delivers an event from the native side to the page's listeners. */
  emitNative(event: string, payload: unknown = null): void {
    this.deliver(event, payload);
  }

  listenerCount(event: string): number {
    return [...this.listeners.values()].filter((l) => l.event === event).length;
  }

  commandNames(): string[] {
    return this.calls.map((c) => c.command);
  }

  invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
    if (this.pageGone) return new Promise(() => {});
    this.calls.push({ command, args });
    return new Promise((resolve, reject) => {
      // Replies arrive on a later task, as they do from the native side.
      setTimeout(() => {
        const before = JSON.stringify(this.statusNews());
        this.countTrackedTime();
        try {
          resolve(this.answer(command, args));
        } catch (error) {
          reject(error);
        }
        // The program tells every window of a change before its reply arrives.
        if (JSON.stringify(this.statusNews()) !== before) this.tellStatus();
      }, 0);
    });
  }

  /** The machine slept for `ms`, which the test puts on the wall clock: the program's boot-time clock counts them. */
  slept(ms: number): void {
    this.sleptMs += ms;
  }

  /** The program's boot-time clock, on which it measures breaks: it goes on during a suspend, a new wall clock does not move it. */
  private bootMs(): number {
    return performance.now() + this.sleptMs;
  }

  /** Milliseconds the open break has lasted, on the boot-time clock. */
  private breakLastedMs(opened: NonNullable<FakeBridge["openBreak"]>): number {
    const lasted = opened.bootStart === undefined ? Date.now() - opened.start * 1000 : this.bootMs() - opened.bootStart;
    return Math.max(0, lasted);
  }

  /** Adds the time since the last command to the tracked time while a run goes on (neither paused nor on a break). */
  private countTrackedTime(): void {
    const now = performance.now();
    if (this.statusNews().status === "active") this.tracked.ms += now - this.tracked.at;
    this.tracked.at = now;
  }

  private markTotals(): void {
    this.totalsMark = { trackedMs: this.tracked.ms, at: this.bootMs() };
  }

  /** What the program's counters lack, as `get_tracking_status` reports it. */
  private unsaved() {
    const mark = this.totalsMark;
    const work = this.tracking.active ? this.tracked.ms - mark.trackedMs : 0;
    const onBreak = this.openBreak ? Math.min(this.breakLastedMs(this.openBreak), this.bootMs() - mark.at) : 0;
    return { unsaved_work_ms: Math.max(0, work), unsaved_break_ms: Math.max(0, onBreak) };
  }

  /** The word the program sends after its tracking flags or its open break changed. */
  tellStatus(): void {
    this.deliver("tracking-status-changed", this.statusNews());
  }

  private statusNews() {
    const status = !this.tracking.active ? "stopped" : this.tracking.paused ? "paused" : "active";
    return { on_break: this.onBreak, status };
  }

  private answer(command: string, args: Record<string, unknown>): unknown {
    const declared = Object.hasOwn(COMMANDS, command) ? COMMANDS[command] : undefined;
    if (!declared?.windows.includes(this.window.label)) throw `Command ${command} not allowed by ACL`;
    const override = this.overrides.get(command);
    if (override) return override(args);
    for (const { key, optional } of declared.args)
      if (!optional && !(key in args)) throw `command ${command} missing required key ${key}`;
    const cache = /^(save|get|is|clear)_(me|projects|breaks)_cache(_valid)?$/.exec(command);
    if (cache) return this.cacheCommand(cache[1], cache[2], args);

    switch (command) {
      case "service_request":
        return this.serviceRequest(args);
      case "login_desktop_offline":
        return this.login(String(args.email), String(args.password));
      case "get_desktop_auth_status":
        return this.authStatus();
      case "refresh_desktop_tokens":
        if (!this.accessTokenExpired) return this.authStatus();
        if (!this.online) throw "Cannot refresh tokens while offline";
        this.authStatus();
        this.accessToken = this.mintToken();
        this.accessTokenExpired = false;
        return this.authStatus();
      case "logout_desktop":
        this.session = null;
        return "Logged out successfully";
      case "set_login_status":
        if (args.value && this.refusesUsers)
          throw "invalid args `user` for command `set_login_status`: missing key `isArchived`";
        this.loginStatus = { value: Boolean(args.value), user: args.user ?? null };
        this.markTotals();
        return null;
      case "set_access_token":
        this.keyringToken = String(args.accessToken);
        return "Access token set successfully";
      case "perform_silent_sync":
        // The program's sync needs the session's token.
        if (!this.keyringToken) throw "Failed to get access token: Valid JWT access token not found. Please log in again.";
        return "Sync completed";
      case "clear_access_token":
        this.keyringToken = null;
        return "Access token cleared successfully";
      case "debug_token_status":
        return this.keyringToken
          ? `🔍 TOKEN STATUS DEBUG\n✅ Keyring token found (length: ${this.keyringToken.length})`
          : "🔍 TOKEN STATUS DEBUG\n❌ No keyring token found";
      case "test_network_status":
        return this.online
          ? { is_online: true, api_reachable: true, response_time_ms: 42, error: null }
          : { is_online: false, api_reachable: false, response_time_ms: null, error: "No internet connection" };
      case "save_settings":
        return "Settings saved successfully";
      case "get_today_total_time":
        return this.todayTotalSeconds;
      case "get_today_break_time_cmd":
        return this.todayBreakSeconds;
      case "save_current_session_time":
        if (args.seconds !== 0 || args.breakSeconds !== 0) {
          this.todayTotalSeconds = Number(args.seconds);
          this.todayBreakSeconds = Number(args.breakSeconds);
          this.markTotals();
        }
        return null;
      case "save_project":
        this.project = { id: args.id, name: args.name };
        return "Project saved successfully";
      case "save_task":
        this.task = { id: args.id, name: args.name };
        return "Task saved successfully";
      case "get_project":
        return this.project;
      case "get_task":
        return this.task;
      case "pause_tracking_users_activity":
        if (!this.tracking.active) return "Not currently tracking";
        this.tracking.paused = true;
        return "Tracking paused successfully";
      case "resume_tracking_users_activity":
        if (!this.tracking.active) throw "Not currently tracking";
        this.tracking.paused = false;
        return "Tracking resumed successfully";
      case "start_break_tracking": {
        if (this.onBreak) throw "Break already active";
        const start = Math.floor(Date.now() / 1000);
        this.onBreak = true;
        this.openBreak = {
          type: String(args.breakType),
          start,
          duration: Number(args.intendedDurationSeconds),
          bootStart: this.bootMs(),
        };
        if (this.tracking.active) this.tracking.paused = true;
        return {
          status: "break_started",
          break_id: "b-1",
          break_type: args.breakType,
          start_time: start,
          intended_duration_seconds: args.intendedDurationSeconds,
          reason: args.reason ?? null,
        };
      }
      case "get_system_idle_ms":
        if (this.systemInputAt === null) throw "Idle time unavailable: X screen-saver extension missing";
        return Math.max(0, Date.now() - this.systemInputAt);
      case "get_storage_status":
        return { full: this.storageFull !== null, message: this.storageFull ?? this.storeUnavailable };
      case "get_tracking_status":
        return {
          active: this.tracking.active,
          paused: this.tracking.paused,
          recording: false,
          status: !this.tracking.active ? "stopped" : this.tracking.paused ? "paused" : "active",
          ...this.unsaved(),
        };
      case "start_tracking_users_activity":
        if (this.tracking.active) return "Already tracking";
        // Nothing before the run was tracked.
        this.totalsMark.trackedMs = this.tracked.ms;
        this.tracking = { active: true, paused: false };
        return "Tracking initialization started";
      case "stop_tracking_users_activity":
        this.tracking = { active: false, paused: false };
        this.onBreak = false;
        this.openBreak = null;
        return "Tracking stopped successfully";
      case "get_break_status": {
        if (!this.onBreak) return { on_break: false };
        const now = Math.floor(Date.now() / 1000);
        const opened = this.openBreak ?? { type: "lunch", start: now - 60 };
        const intended = opened.duration ?? 1800;
        const elapsed = Math.floor(this.breakLastedMs(opened) / 1000);
        return {
          on_break: true,
          break_type: opened.type,
          start_time: opened.start,
          intended_duration_seconds: intended,
          elapsed_seconds: elapsed,
          remaining_seconds: Math.max(0, intended - elapsed),
        };
      }
      case "check_break_on_startup": {
        // A break open in this run is answered as it stands (a page reloaded during it asks again).
        if (!this.onBreak || !this.openBreak) return { status: "none" };
        const intended = this.openBreak.duration ?? 1800;
        const elapsed = Math.floor(this.breakLastedMs(this.openBreak) / 1000);
        return {
          status: "active",
          break_id: "b-1",
          break_type: this.openBreak.type,
          start_time: this.openBreak.start,
          intended_duration_seconds: intended,
          elapsed_seconds: elapsed,
          remaining_seconds: Math.max(0, intended - elapsed),
          project_id: null,
          project_name: null,
          task_id: null,
          task_name: null,
        };
      }
      case "end_break_tracking": {
        if (!this.onBreak) throw "No break currently active";
        const opened = this.openBreak ?? { type: "lunch", start: 1_700_000_000 };
        const end = this.openBreak ? Math.floor(Date.now() / 1000) : 1_700_000_060;
        const duration = this.openBreak ? Math.floor(this.breakLastedMs(this.openBreak) / 1000) : 60;
        this.onBreak = false;
        this.openBreak = null;
        this.tracking.paused = false;
        return { status: "break_ended", break_type: opened.type, duration, start_time: opened.start, end_time: end, reason: null };
      }
      case "start_background_auto_sync":
        if (this.autoSyncRunning) return "Auto-sync already running";
        this.autoSyncRunning = true;
        return `Background auto-sync started for: ${this.session ?? "unknown"}`;
      case "stop_background_auto_sync":
        this.autoSyncRunning = false;
        return "Background auto-sync stopped";
      case "prepare_app_shutdown":
        this.autoSyncRunning = false;
        return "App ready for shutdown";
      case "get_app_version":
        return "0.4.0";
      case "is_autostart_enabled":
        return this.autostart;
      case "enable_autostart":
      case "disable_autostart":
        this.autostart = command === "enable_autostart";
        return `Autostart ${this.autostart ? "enabled" : "disabled"} successfully`;
      case "check_for_updates":
        return { available: false, current_version: "0.4.0", latest_version: null, release_notes: null };
      case "download_and_install_update":
        throw "No update available";
      default:
        throw new Error(`fake bridge has no reply for ${command}`);
    }
  }

  private login(email: string, password: string): LoginResponse {
    const account = this.accounts.find((a) => a.user.email === email);
    if (this.online) {
      if (!account) throw 'Login failed (404 Not Found): {"message":"User not found"}';
      if (account.password !== password) throw 'Login failed (401 Unauthorized): {"message":"Invalid credentials"}';
      this.session = email;
      this.cachedProfiles.add(email);
      this.accessToken = this.mintToken();
      this.accessTokenExpired = false;
      return this.response(account.user, "online");
    }
    if (this.cachedProfiles.size === 0)
      throw UNREACHABLE + "No cached session found. Please connect to internet to login.";
    if (!account || !this.cachedProfiles.has(email))
      throw UNREACHABLE + `No cached profile found for ${email}. Please connect to internet to login.`;
    if (account.password !== password) throw UNREACHABLE + "Incorrect password.";
    this.session = email;
    this.accessToken = this.mintToken();
    return this.response(account.user, "offline");
  }

  private authStatus(): LoginResponse {
    if (!this.session) throw "Not logged in";
    if (this.sessionExpired) throw "Session expired";
    const account = this.accounts.find((a) => a.user.email === this.session);
    if (!account) throw "Failed to load user: no cached user";
    return this.response(account.user, this.online ? "online" : "offline");
  }

  private response(user: UserProfile, mode: "online" | "offline"): LoginResponse {
    return {
      success: true,
      mode,
      user,
      access_token: this.accessToken,
      refresh_token: `refresh-${this.accessToken}`,
      expires_in: 3600,
      message: mode === "offline" ? "Logged in offline" : "Login successful",
    };
  }

  private cacheCommand(op: string, name: string, args: Record<string, unknown>): unknown {
    const key = `${name}:${String(args.userId)}`;
    const entry = this.caches.get(key);
    const fresh = entry !== undefined && entry.expires > Date.now();
    switch (op) {
      case "save":
        this.caches.set(key, { json: String(args.jsonData), expires: Date.now() + CACHE_TTL_MS });
        return null;
      case "get":
        return fresh ? entry.json : null;
      case "is":
        return fresh;
      default:
        this.caches.delete(key);
        return null;
    }
  }

  private mintToken(): string {
    // Like the service's tokens, it names the signed-in user, so the stand-in can tell whose profile is asked for.
    const claims = { sub: "42", email: this.session ?? "", n: this.tokenSerial++ };
    const payload = btoa(JSON.stringify(claims)).replace(/=+$/, "");
    return `eyJhbGciOiJIUzI1NiJ9.${payload}.c2lnbmF0dXJl`;
  }

  private plugin<T>(key: string, body: () => T, onlyWindow?: string): Promise<T> {
    this.calls.push({ command: `plugin:${key}`, args: {} });
    if (onlyWindow && this.window.label !== onlyWindow)
      return Promise.reject(`Command plugin:${key} not allowed by ACL`);
    try {
      return Promise.resolve(body());
    } catch (error) {
      return Promise.reject(error);
    }
  }

  private record(command: string, args: unknown): void {
    this.calls.push({ command, args: (args ?? {}) as Record<string, unknown> });
  }

  private deliver(event: string, payload: unknown): void {
    for (const [id, listener] of this.listeners)
      if (listener.event === event) listener.handler({ event, id, payload });
  }
}

export function installFakeBridge(options: FakeOptions = {}): FakeBridge {
  const bridge = new FakeBridge(options);
  window.__VELKORIN__ = bridge;
  return bridge;
}
