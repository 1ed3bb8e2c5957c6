import { Bell, Camera, ChartColumn, CircleHelp, Clock, Settings, SquarePen, type LucideIcon } from "lucide-react";
import { LAYOUT_PATHS } from "../navigation/routes";

export interface NavItem {
  name: string;
  icon: LucideIcon;
  link: string;
  offline: boolean;
}

export const NAV_ITEMS: NavItem[] = [
  { name: "Tracking", icon: Clock, link: "/", offline: true },
  { name: "Analytics", icon: ChartColumn, link: "/analytics", offline: false },
  { name: "My Screenshots", icon: Camera, link: "/snapshots", offline: false },
  { name: "Edit Time", icon: SquarePen, link: "/edit-time", offline: false },
  { name: "My Requests", icon: Bell, link: "/requests", offline: false },
  { name: "Settings", icon: Settings, link: "/settings", offline: true },
  { name: "Help", icon: CircleHelp, link: "/help", offline: true },
];

/** Why an entry cannot be followed now (its tooltip), or null when it can. */
export function unavailableReason(item: NavItem, online: boolean, screens: readonly string[] = LAYOUT_PATHS): string | null {
  if (!screens.includes(item.link)) return "Not available yet";
  if (!online && !item.offline) return "Not available in offline mode";
  return null;
}

/** What the window says while offline, where the keyboard and a screen reader meet it, not only in a hover title. */
export function offlineNote(items: readonly NavItem[] = NAV_ITEMS): string {
  const names = items.filter((item) => !item.offline).map((item) => item.name);
  const listed = names.length > 1 ? `${names.slice(0, -1).join(", ")} and ${names[names.length - 1]}` : names.join("");
  return `You are offline. Tracking goes on and syncs when the connection is back. ${listed} ${names.length > 1 ? "are" : "is"} not available in offline mode.`;
}
