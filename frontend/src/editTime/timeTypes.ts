// The kinds of recorded time, which wins where they overlap, and how each is drawn.

export const TIME_TYPES = [
  "Untracked Time",
  "Break Time",
  "Idle Time",
  "Mobile Time",
  "Manual Time",
  "Computer Time",
  "Paid Leave Time",
] as const;

export const LEGEND_ORDER = [
  "Computer Time",
  "Manual Time",
  "Break Time",
  "Mobile Time",
  "Idle Time",
  "Paid Leave Time",
  "Untracked Time",
];

/** Higher wins an overlap; unknown types rank with untracked time. */
export function precedence(type: string): number {
  const index = (TIME_TYPES as readonly string[]).indexOf(type);
  return index < 0 ? 0 : index;
}

export const TYPE_CLASSES: Record<string, string> = {
  "Untracked Time": "border border-dashed border-gray-400 bg-white",
  "Break Time": "bg-slate-500",
  "Idle Time": "bg-yellow-500",
  "Mobile Time": "bg-blue-900",
  "Manual Time": "bg-primary",
  "Computer Time": "bg-green-500",
  "Paid Leave Time": "bg-red-500",
};

export function typeClass(type: string): string {
  return TYPE_CLASSES[type] ?? "bg-gray-400";
}

// Untracked time is drawn as diagonal stripes over white.
const UNTRACKED_STRIPES = "repeating-linear-gradient(45deg, rgb(156 163 175 / 0.35) 0 3px, rgb(255 255 255 / 0.6) 3px 8px)";

export function typeStyle(type: string): { backgroundImage?: string } {
  return type === "Untracked Time" ? { backgroundImage: UNTRACKED_STRIPES } : {};
}
