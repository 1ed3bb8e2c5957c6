// What the layout's header shows: greeting or title, and the day's progress.
import { NAV_ITEMS } from "./navItems";

export function greeting(localHour: number): string {
  if (localHour < 12) return "Good Morning";
  if (localHour < 18) return "Good Afternoon";
  return "Good Evening";
}

export function headerTitle(path: string): string {
  return NAV_ITEMS.find((item) => item.link === path)?.name ?? "Tracking";
}

export type ProgressVariant = "red" | "yellow" | "green";

export function dayProgress(trackedSeconds: number, targetSeconds: number): { value: number; variant: ProgressVariant } {
  const percentage = targetSeconds === 0 ? 0 : Math.min(100, (trackedSeconds / targetSeconds) * 100);
  const value = Math.trunc(Math.round(percentage * 100) / 100);
  const variant = percentage < 40 ? "red" : percentage <= 75 ? "yellow" : "green";
  return { value, variant };
}
