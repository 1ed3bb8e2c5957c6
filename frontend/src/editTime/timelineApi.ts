import { apiClient } from "../api/apiClient";

export type TimelineQuery = { range: "day"; date: string } | { range: "custom"; startDate: string; endDate: string };

export function getTimeline(userId: number | string, query: TimelineQuery) {
  return apiClient.get<unknown>(`/logs/timeline/${Number(userId)}`, { params: query });
}
