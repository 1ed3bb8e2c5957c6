// Replies of the program's commands as the page reads them (snake_case keys,
// camelCase only inside the user profile).

export interface UserProfile {
  userId: number;
  employeeId?: number;
  fullName: string;
  email: string;
  userTimezone?: string | null;
  accessLevel: string;
  organisation: string;
  organisationId: number;
  organisationSettings?: unknown;
  videoRecordingSettings?: unknown;
}

export interface LoginResponse {
  success: boolean;
  mode: "online" | "offline";
  user?: UserProfile | null;
  access_token: string;
  refresh_token: string;
  expires_in: number;
  message?: string | null;
}

export interface NetworkStatus {
  is_online: boolean;
  api_reachable: boolean;
  response_time_ms?: number | null;
  error?: string | null;
}

export interface UpdateCheckResult {
  available: boolean;
  current_version?: string;
  latest_version?: string | null;
  release_notes?: string | null;
}

export interface DownloadProgress {
  downloaded: number;
  total?: number | null;
  percentage: number;
}
