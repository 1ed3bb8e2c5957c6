import { Bell, Camera, ChartColumn, CircleHelp, Clock, Settings, SquarePen, type LucideIcon } from "lucide-react";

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
