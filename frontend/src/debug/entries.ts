import {
  authStatusReport,
  cacheReport,
  clearApiCaches,
  forceExpiryReport,
  forceExpiryShort,
  refreshAlert,
  refreshReport,
  storeListing,
  tokenRecovery,
} from "./routines";

export type Variant = "default" | "success" | "warning" | "danger";

export interface DebugEntry {
  icon: string;
  title: string;
  description: string;
  variant: Variant;
  /** A command invoked without arguments, or a routine. */
  action: string | (() => Promise<unknown>);
}

export interface DebugSection {
  heading: string | null;
  entries: DebugEntry[];
}

const e = (icon: string, title: string, description: string, variant: Variant, action: DebugEntry["action"]): DebugEntry => ({
  icon,
  title,
  description,
  variant,
  action,
});

export const DEBUG_SECTIONS: DebugSection[] = [
  {
    heading: "🔧 Sync Debug Tools",
    entries: [
      e("📅", "Sync Timestamps", "Check sync timestamp issues", "default", "debug_sync_timestamps"),
      e("👤", "User Context", "Verify user login state", "default", "debug_user_context"),
      e("🔄", "Reset Sync State", "Clear sync timestamps", "warning", "reset_sync_state"),
      e("🚀", "Force Sync (Debug)", "Sync with detailed logging", "success", "force_sync_now_debug"),
      e("📦", "Debug Sync Payload", "Check what data is being sent", "default", "debug_sync_payload"),
      e("🌐", "Test API Call", "Make actual API call and see response", "default", "test_actual_api_call"),
    ],
  },
  {
    heading: "🛠️ Offline Auth Debug",
    entries: [
      e("🔐", "Test Save Tokens", "Save tokens to keychain", "default", "test_save_tokens"),
      e("🔑", "Test Load Tokens", "Load tokens from keychain", "default", "test_load_tokens"),
      e("🗑️", "Test Clear Tokens", "Clear tokens from keychain", "danger", "test_clear_tokens"),
      e("💾", "Test Save User Cache", "Save user to SQLite cache", "default", "test_save_user_cache"),
      e("📂", "Test Load User Cache", "Load user from SQLite cache", "default", "test_load_user_cache"),
      e("🗑️", "Test Clear User Cache", "Clear user from SQLite cache", "danger", "test_clear_user_cache"),
      e("🌐", "Test Network Status", "Check if device is online", "default", "test_is_online"),
      e("📡", "Test API Connectivity", "Check if API is reachable", "default", "test_api_connectivity"),
      e("🔍", "Get Auth Status", "Check current authentication state", "default", authStatusReport),
      e("🔄", "Manual Token Refresh", "Trigger token refresh now", "success", refreshReport),
      e("⏰", "Force Token Expiry", "Set token as expired for testing", "warning", forceExpiryShort),
    ],
  },
  {
    heading: "🔍 General Debug",
    entries: [
      e("🔑", "Debug Token Status", "Check token storage status", "default", "debug_token_status"),
      e("🌐", "Test API Connection", "Test backend connectivity", "default", "test_api_connection"),
      e("🔧", "Environment Variables", "Show all env variables", "default", "debug_environment_variables"),
    ],
  },
  {
    heading: null,
    entries: [
      e("⏰", "Force Token Expiry", "Set token as expired for testing", "warning", forceExpiryReport),
      e("🔄", "Manual Token Refresh", "Trigger token refresh now", "success", refreshAlert),
      e("🗄️", "Test Store Access", "Check the app's key-value store", "default", storeListing),
      e("🔧", "Test Token Recovery", "Delete token and test auto-recovery", "warning", tokenRecovery),
    ],
  },
  {
    heading: "💾 API Cache Debug",
    entries: [
      e("👤", "Check /me Cache", "View cached /me data", "default", () => cacheReport("me")),
      e("📁", "Check Projects Cache", "View cached projects & tasks", "default", () => cacheReport("projects")),
      e("☕", "Check Breaks Cache", "View cached breaks data", "default", () => cacheReport("breaks")),
      e("🗑️", "Clear All API Caches", "Delete all cached API data", "danger", clearApiCaches),
      e("🧹", "Clear Expired Caches", "Clean up all expired cache entries", "warning", "clear_all_expired_caches"),
    ],
  },
];

/** An object or list as two-space JSON, no value as an empty text, anything else as its text form. */
export function resultText(value: unknown): string {
  if (value === undefined) return "";
  if (value === null) return "null";
  if (typeof value === "string") return value;
  if (typeof value === "object") return JSON.stringify(value, null, 2);
  return JSON.stringify(value) ?? "";
}
