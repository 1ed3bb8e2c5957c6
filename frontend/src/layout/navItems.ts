import { Bell, Camera, ChartColumn, CircleHelp, Clock, Settings, SquarePen, type LucideIcon } from "lucide-react";
import { LAYOUT_PATHS } from "../app/routes";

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
