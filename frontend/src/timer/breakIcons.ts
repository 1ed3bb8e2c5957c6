// The icon shown beside a break the organisation names.
export const BREAK_ICONS: Record<string, string> = {
  Lunch: "🍔",
  Coffee: "☕",
  Rest: "💤",
  "Personal Call": "📱",
  "Team Activity": "👥",
};
