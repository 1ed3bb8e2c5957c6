export type BarVariant = "red" | "yellow" | "slate" | "green" | "blue" | "gradient";

const GRADIENTS: Record<BarVariant, string> = {
  red: "from-red-700 to-red-500",
  yellow: "from-[#F7B531] to-[#FFD581]",
  slate: "from-slate-500 to-slate-400",
  green: "from-green-600 to-green-400",
  blue: "from-blue-900 to-blue-700",
  gradient: "from-pink-500 to-red-500",
};

/** A percentage for a bar: rounded to two decimals and held between 0 and 100; unreadable is 0. */
export function barPercent(value: unknown): number {
  const n = typeof value === "number" ? value : Number(value);
  if (!Number.isFinite(n)) return 0;
  return Math.min(100, Math.max(0, Math.round(n * 100) / 100));
}

export function PercentBar({ value, variant = "red", label }: { value: unknown; variant?: BarVariant; label?: string }) {
  const percent = barPercent(value);
  return (
    <div className="flex items-center gap-2">
      <div className="h-4 flex-1 overflow-hidden rounded-full bg-gray-200" role="meter" aria-label={label ?? "Share"} aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
        <div className={`h-full rounded-full bg-gradient-to-r ${GRADIENTS[variant]}`} style={{ width: `${percent}%` }} />
      </div>
      <span className="w-14 text-right text-xs tabular-nums">{percent}%</span>
    </div>
  );
}
