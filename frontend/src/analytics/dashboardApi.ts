import { apiClient } from "../api/apiClient";
import type { RangeKey } from "../insights/periods";

export interface DashboardQuery {
  range: RangeKey;
  type: "user";
  startDate: string;
  endDate: string;
}

export function getDashboard(userId: number | string, query: DashboardQuery) {
  return apiClient.get<unknown>(`/logs/dashboard/${Number(userId)}`, { params: query });
}

/** The reply's sections; a missing or malformed one is an empty object, so each panel shows its own empty state. */
export function dashboardSections(body: unknown) {
  const data = isObject(body) && isObject(body.data) ? body.data : {};
  const section = (key: string) => (isObject(data[key]) ? data[key] : {});
  return {
    overview: section("overview"),
    performance: section("performance"),
    trends: section("trends"),
    activitySummary: section("activitySummary"),
    websitesAndApplicationsSummary: section("websitesAndApplicationsSummary"),
  };
}

export type Section = Record<string, unknown>;

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function listOf(value: unknown): Record<string, unknown>[] {
  return Array.isArray(value) ? value.filter(isObject) : [];
}

/** A section the service could not fill says so with an error text. */
export function sectionError(section: Section): string | null {
  return typeof section.error === "string" && section.error ? section.error : null;
}
