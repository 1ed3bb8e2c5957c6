import { apiClient } from "../api/apiClient";
import type { MediaItem } from "./media";

function list(body: unknown, key: "screenshots" | "recordings"): MediaItem[] {
  const value = (body as { data?: Record<string, unknown> } | undefined)?.data?.[key];
  return Array.isArray(value) ? (value as MediaItem[]) : [];
}

export async function getMyScreenshots(): Promise<MediaItem[]> {
  return list((await apiClient.get<unknown>("/media/my/screenshots")).data, "screenshots");
}

export async function getMyRecordings(): Promise<MediaItem[]> {
  return list((await apiClient.get<unknown>("/media/my/recordings")).data, "recordings");
}
